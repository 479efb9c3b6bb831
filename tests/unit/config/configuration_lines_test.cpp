// Where read_configuration_items finds each LUVIC.CFG item: the line numbers --check reports.
#include <gtest/gtest.h>

#include <string>

#include "config/read_configuration.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"

namespace luvic {
namespace {

// Seven weekday lines, a comment, twelve month lines, the no-mail text and the tagline file.
std::string items(std::string_view line_end) {
  std::string text;
  for (const char* line :
       {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "# months", "Jan", "Feb",  "Mar",
        "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",      "Dec", "none", "TAGS.TXT"}) {
    text += std::string(line) + std::string(line_end);
  }
  return text;
}

// A 0 in `lines` stands for an item the text ended before, which works because real lines count
// from 1.
struct LinesCase {
  const char* name;
  std::string text;
  // Sunday, Monday, Saturday, January, February, December, no-mail text, tagline file
  std::array<std::uint64_t, 8> lines;
};

class ConfigurationLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ConfigurationLinesTest, EachItemKnowsItsLine) {
  FakeFileSystem files;
  files.add_file("LUVIC.CFG", GetParam().text);
  files.set_read_chunk(7);  // lines cross the reader's refills
  Opened<InputFile> file = files.open_text("LUVIC.CFG");
  TextReader reader(*file);
  RunState state;
  ConfigurationLines lines = read_configuration_items(reader, state);
  // Weekdays are indexed 0 to 6 but months 1 to 12, so January is month_names[1].
  std::array<std::uint64_t, 8> got = {
      lines.weekday_names[0], lines.weekday_names[1], lines.weekday_names[6], lines.month_names[1],
      lines.month_names[2],   lines.month_names[12],  lines.no_mail_text,     lines.tagline_file};
  EXPECT_EQ(got, GetParam().lines);
}

const LinesCase kLinesCases[] = {
    {"CrLfLineEnds", items("\r\n"), {1, 2, 7, 9, 10, 20, 21, 22}},
    {"CrAloneEndsALineToo", items("\r"), {1, 2, 7, 9, 10, 20, 21, 22}},
    {"CommentsAndBlankLinesBeforeSunday",
     "#\r\n   \r\n\r\n" + items("\r\n"),
     {4, 5, 10, 12, 13, 23, 24, 25}},
    {"LongCommentCountsAsOneLine",
     "#" + std::string(299, 'x') + "\r\n" + items("\r\n"),
     {2, 3, 8, 10, 11, 21, 22, 23}},
    {"LineFeedsAloneMakeOneLine", items("\n"), {1, 0, 0, 0, 0, 0, 0, 0}},
    {"EndOfTextAmongTheMonths",
     items("\r\n").substr(0, 55) + "\x1A" + items("\r\n"),
     {1, 2, 7, 9, 10, 0, 0, 0}},
    {"LastLineWithoutLineEnd",
     items("\r\n").substr(0, items("\r\n").size() - 2),
     {1, 2, 7, 9, 10, 20, 21, 22}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationLinesTest, ::testing::ValuesIn(kLinesCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
