// read_configuration: which line of LUVIC.CFG becomes which item.
#include "config/read_configuration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "screen/screen_texts.hpp"
#include "support/case_name.hpp"

namespace luvic {
namespace {

using Lines = std::vector<std::string>;

// The 21 fields in file order: Sunday to Saturday, January to December, no-mail text, tagline
// file.
const Lines kItems = {"Sunday",   "Monday",        "Tuesday",  "Wednesday", "Thursday", "Friday",
                      "Saturday", "January",       "February", "March",     "April",    "May",
                      "June",     "July",          "August",   "September", "October",  "November",
                      "December", "no mail today", "TAGS.TXT"};
// Also what fields() gives for a RunState that nothing was read into, so it serves both the empty
// and the missing file.
const Lines kNoItems(21, "");

std::string joined(const Lines& lines, const std::string& line_end) {
  std::string text;
  // The last line gets its line end too; cases that want it open cut the final two bytes off
  // again.
  for (const std::string& line : lines) text += line + line_end;
  return text;
}
std::string crlf(const Lines& lines) { return joined(lines, "\r\n"); }

// `lines` with `more` put in before index `at`.
Lines inserted(Lines lines, std::size_t at, const Lines& more) {
  // The cast is there because vector iterators move by a signed distance. `at` may equal the size,
  // which appends.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
  return lines;
}
// `lines` with entry `at` replaced.
Lines replaced(Lines lines, std::size_t at, const std::string& line) {
  lines[at] = line;
  return lines;
}
// The first `count` entries of `lines`.
Lines first_of(const Lines& lines, std::size_t count) {
  return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}
// The first `count` entries of `lines`, the rest empty.
Lines kept(const Lines& lines, std::size_t count) {
  // The length stays that of `lines`, so the result can be compared with fields(), which gives 21
  // entries however early the text ended.
  Lines result(lines.size(), "");
  std::copy_n(lines.begin(), count, result.begin());
  return result;
}

// Lays the state out in file order, so that one vector comparison covers the whole configuration:
// 7 weekdays, 12 months, the no-mail text and the tagline file make 21. Month index 0 is passed
// over because months are kept under 1 to 12.
Lines fields(const RunState& state) {
  Lines result;
  for (const ShortText& name : state.weekday_names) result.emplace_back(name.view());
  for (int m = 1; m <= 12; ++m) result.emplace_back(state.month_names[m].view());
  result.emplace_back(state.no_mail_text.view());
  result.emplace_back(state.tagline_file.view());
  return result;
}

// `expected` needs 21 entries in the order of fields(); a shorter list fails on its size alone.
struct ConfigurationCase {
  const char* name;
  std::string file;
  Lines expected;
};

// The tail is a different letter, so an `x` in a result would show that more than the first 255
// bytes were taken.
const std::string k300 = std::string(255, 'L') + std::string(45, 'x');
const std::string k255(255, 'L');

// Comments, blank lines and trimming apply at four places only: before Sunday, January, the
// no-mail text and the tagline file, which are indexes 0, 7, 19 and 20. The nested inserted()
// calls work from index 20 down to 0, so that an insertion does not move the places still to come.
// Elsewhere a line is an item as it stands: "# note" at index 2 becomes Tuesday, the January field
// gets "Saturday", the tagline field gets "no mail today", and TAGS.TXT is never reached.
const ConfigurationCase kCases[] = {
    {"OnlyTheItems", crlf(kItems), kItems},
    {"CrAloneEndsLines", joined(kItems, "\r"), kItems},
    {"LastLineWithoutLineEnd", crlf(kItems).substr(0, crlf(kItems).size() - 2), kItems},
    {"CommentsAndBlankLinesWhereTheyMayStand",
     crlf(
         inserted(inserted(inserted(inserted(kItems, 20, {"# taglines", "", "   "}), 19, {"", "#"}),
                           7, {"# months", "   # indented"}),
                  0, {"# luvic settings", "", "   "})) +
         "notes that are never read\r\n",
     kItems},
    {"SkippedItemsAreTrimmedBothEnds",
     crlf(replaced(replaced(replaced(replaced(kItems, 0, "  Sunday  "), 7, " January"), 19,
                            "  no mail today "),
                   20, "TAGS.TXT   ")),
     kItems},
    {"BlanksInsideTheNoMailTextStay", crlf(replaced(kItems, 19, "no  mail  at all")),
     replaced(kItems, 19, "no  mail  at all")},
    {"NameWithHashAfterABlankIsWhole", crlf(replaced(kItems, 0, "Sun # day")),
     replaced(kItems, 0, "Sun # day")},
    {"TabLineIsAnItem", crlf(replaced(kItems, 0, "\t")), replaced(kItems, 0, "\t")},
    {"WeekdayLinesAreTakenUnchanged",
     crlf(replaced(replaced(replaced(kItems, 1, "  Monday "), 2, ""), 3, "#Wed")),
     replaced(replaced(replaced(kItems, 1, "  Monday "), 2, ""), 3, "#Wed")},
    {"MonthLinesAreTakenUnchanged", crlf(replaced(kItems, 8, " # Feb ")),
     replaced(kItems, 8, " # Feb ")},
    {"LongLinesGiveTheirFirst255", crlf(replaced(replaced(kItems, 0, k300), 8, k300)),
     replaced(replaced(kItems, 0, k255), 8, k255)},
    {"CommentAmongTheWeekdaysShiftsEveryLaterItem", crlf(inserted(kItems, 2, {"# note"})),
     first_of(inserted(kItems, 2, {"# note"}), 21)},
    {"LoneLfFileIsOneLine", joined({"Sun", "Mon", "Tue"}, "\n"),
     replaced(kNoItems, 0, "Sun\nMon\nTue\n")},
    {"Byte26EndsTheText", crlf(first_of(kItems, 8)) + "\032" + crlf(kItems), kept(kItems, 8)},
    {"TextEndingAmongTheMonthsLeavesTheRestEmpty", crlf(first_of(kItems, 9)), kept(kItems, 9)},
    {"TextEndingBeforeTheTaglineFile", crlf(first_of(kItems, 20)) + "# a comment\r\n   \r\n",
     kept(kItems, 20)},
    {"EmptyFile", "", kNoItems},
};

class ReadConfiguration : public testing::TestWithParam<ConfigurationCase> {
 protected:
  // The console is built on the screen, and members are initialized in the order they are
  // declared, so screen_ has to stay above console_.
  FakeFileSystem files_;
  TextScreen screen_;
  Console console_{screen_};
};

TEST_P(ReadConfiguration, FillsTheItemsInFileOrder) {
  files_.add_file("LUVIC.CFG", GetParam().file);
  RunState state;
  // Too few lines do not end the run: even the empty file is accepted, and the items it lacks stay
  // empty.
  EXPECT_FALSE(read_configuration(state, files_, console_).run_ends());
  EXPECT_EQ(fields(state), GetParam().expected);
  EXPECT_TRUE(console_.plain_log().empty());
  // The close must be the last event, so the file is not left open for the rest of the run.
  EXPECT_EQ(files_.events().back(), "close LUVIC.CFG");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadConfiguration, testing::ValuesIn(kCases),
                         test_support::CaseName());

// Only a file that cannot be opened ends the run. The message is four log lines, with an empty one
// before the banner and another after the "not found" line, and the state keeps its empty items.
TEST(ReadConfigurationMissing, WritesItsMessageAndEndsTheRun) {
  FakeFileSystem files;
  TextScreen screen;
  Console console(screen);
  RunState state;
  EXPECT_TRUE(read_configuration(state, files, console).run_ends());
  // The log is copied into strings so that it can be compared with the expected lines in one step.
  std::vector<std::string> lines;
  for (const ShortText& line : console.plain_log()) lines.emplace_back(line.view());
  EXPECT_EQ(lines, (Lines{"", std::string(kBanner), "  LUVIC.CFG not found!", ""}));
  EXPECT_EQ(fields(state), kNoItems);
}

struct SkippableCase {
  const char* name;
  std::string line;
  bool skippable;
};

class IsSkippable : public testing::TestWithParam<SkippableCase> {};

// The line is skipped when nothing but spaces stands before its end or before a `#`. A tab is no
// blank here, so "\t#" is an item although "  # x" is a comment.
TEST_P(IsSkippable, OnlyBlanksCount) {
  EXPECT_EQ(is_skippable(ShortText(GetParam().line)), GetParam().skippable);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsSkippable,
                         testing::Values(SkippableCase{"Empty", "", true},
                                         SkippableCase{"Blanks", "   ", true},
                                         SkippableCase{"Comment", "#x", true},
                                         SkippableCase{"IndentedComment", "  # x", true},
                                         SkippableCase{"Tab", "\t", false},
                                         SkippableCase{"TabThenHash", "\t#", false},
                                         SkippableCase{"Name", " Sun ", false}),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
