// The information screen's values at their edges: long texts, mail and count lines, shown names.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "screen/information_screen.hpp"
#include "support/case_name.hpp"
#include "unit/screen/finished_screen.hpp"
#include "unit/screen/run_fixture.hpp"
#include "unit/screen/screen_diff.hpp"

namespace luvic {
namespace {

// `length` characters that show where each one lands.
std::string letters(std::size_t length) {
  // The alphabet repeats every 26 characters, so letters(28) ends in "zab". A text shifted by a
  // few cells therefore differs from the expected one, which a run of one repeated letter could
  // hide.
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

std::string capitals(std::string text) {
  // std::toupper is defined only for unsigned char values and EOF, so a negative char has to be
  // converted first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each further character moves the end of the tagline by one cell. With 74 characters column 78
// keeps its border, with 75 a dot lands there, and with 76 dots land on both 78 and 79. Longer
// texts, such as 255, look the same as 76.
struct TaglineCase {
  const char* name;
  friend void PrintTo(const TaglineCase& c, std::ostream* os) { *os << c.name; }
  std::size_t length;
  ScreenCell right_border;  // (78, 19)
  ScreenCell first_shadow;  // (79, 19)
};

// RunFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LongTagline : public RunFixture, public ::testing::WithParamInterface<TaglineCase> {};

TEST_P(LongTagline, RunsOverTheBorderOnlyWhenLong) {
  const TaglineCase& c = GetParam();
  // This has to come before run(), and under the name of the standard tagline file, for the run to
  // read it in place of the fixture's tagline.
  fake_.files.add_file("TAGLINES.TXT", letters(c.length) + "\r\n");
  ScreenAtEnd at_end = run();
  layout::FinishedValues values;
  // The type is spelled out because std::min cannot deduce one type from a std::size_t and an int.
  values.tagline_shown = letters(std::min<std::size_t>(c.length, 76));
  EXPECT_TRUE(same_screen(layout::finished_screen(values).screen(), at_end.screen));
  // These two checks compare with literal cells from the table, so they hold the border and shadow
  // fixed even if finished_screen itself changes.
  EXPECT_EQ(at_end.screen.at(78, 19), c.right_border);
  EXPECT_EQ(at_end.screen.at(79, 19), c.first_shadow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, LongTagline, ::testing::Values(
    TaglineCase{"EmptyShowsDotsAlone", 0, {0xB3, 79}, {' ', 8}},
    TaglineCase{"Of74LeavesTheBorder", 74, {0xB3, 79}, {' ', 8}},
    TaglineCase{"Of75CoversTheBorder", 75, {'.', 78}, {' ', 8}},
    TaglineCase{"Of76CoversTheFirstShadowCell", 76, {'.', 78}, {'.', 78}},
    TaglineCase{"Of255IsCutTo76", 255, {'.', 78}, {'.', 78}}),
    test_support::CaseName());
// clang-format on

struct DateCase {
  const char* name;
  friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
  std::size_t weekday_length;  // Wednesday's name; the date line is 17 characters longer
};

class LongDateLine : public RunFixture, public ::testing::WithParamInterface<DateCase> {};

// The line starts at column 0 and runs on from row to row: 26 characters end at column 25, 81 end
// on the first cell of the second row, and 200, being 2 * 80 + 40, end at column 39 of the third.
TEST_P(LongDateLine, RunsOnOverTheTitleBarAndTheGrid) {
  const DateCase& c = GetParam();
  Configuration configuration;
  // Index 3 is Wednesday when Sunday is 0, and 5 January 2000, the date in the expected line, fell
  // on a Wednesday.
  configuration.weekdays[3] = letters(c.weekday_length);
  fake_.files.add_file("LUVIC.CFG", configuration.text());
  ScreenAtEnd at_end = run();
  layout::FinishedValues values;
  values.date_line = " " + configuration.weekdays[3] + ", 5 January 2000";
  EXPECT_TRUE(same_screen(layout::finished_screen(values).screen(), at_end.screen));
  // However far the date line runs, the cursor must end up in the same place.
  EXPECT_EQ(at_end.cursor, (CursorPosition{1, 24}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, LongDateLine, ::testing::Values(
    DateCase{"Of26EndsAtColumn25", 9},
    DateCase{"Of32CoversTheTitlesFirstLetter", 15},
    DateCase{"Of77IsTakenOverByTheTime", 60},
    DateCase{"Of81RunsOntoTheGrid", 64},
    DateCase{"Of200ReachesTheThirdRow", 183}),
    test_support::CaseName());
// clang-format on

struct NameCase {
  const char* name;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
  std::string argument;
  std::string template_file;  // the name the fake holds the template under; "" for none
  std::string input_shown;
  // Last and with a default, so that only a case that changes the output name has to give it.
  std::string output_shown = "TSTLUVIC.TXT";
};

class ShownName : public RunFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ShownName, StandsOnItsLine) {
  const NameCase& c = GetParam();
  if (!c.template_file.empty()) fake_.files.add_file(c.template_file, "$S\r\n");
  // run() takes views. The characters belong to the test parameter, which outlives the call.
  ScreenAtEnd at_end = run({c.argument});
  layout::FinishedValues values;
  values.input_shown = c.input_shown;
  values.output_shown = c.output_shown;
  ExpectedScreen expected = layout::finished_screen(values);
  // With no template file the notice is expected too. It is written after the finished screen so
  // that it covers the cells of a long input name, as in the case with 60 letters.
  if (c.template_file.empty()) expected.text(42, 12, "NOT found!!!", 48);
  EXPECT_TRUE(same_screen(expected.screen(), at_end.screen));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, ShownName, ::testing::ValuesIn(std::vector<NameCase>{
    {"DosDirectoriesDropped", "-I:C:\\TEXT\\NEWS.TXT", "C:/TEXT/NEWS.TXT", "NEWS.TXT"},
    {"PosixDirectoriesDropped", "-I:TEXT/NEWS.TXT", "TEXT/NEWS.TXT", "NEWS.TXT"},
    {"DriveWithoutDirectoryStays", "-I:C:NEWS.TXT", "C:NEWS.TXT", "C:NEWS.TXT"},
    {"EndingInABackslashShowsNothing", "-I:C:\\TEXT\\", "", ""},
    {"LongInputRunsOnUnderTheNotice", "-i:" + letters(60), "", capitals(letters(60))},
    {"LongOutputRunsOverTheBorder", "-O:" + std::string(70, 'O'), "LUVIC.TXT", "LUVIC.TXT",
     std::string(70, 'O')}}),
    test_support::CaseName());
// clang-format on

struct MailCase {
  const char* name;
  friend void PrintTo(const MailCase& c, std::ostream* os) { *os << c.name; }
  std::string message_base;
  // Both are texts as they appear on the screen; `count` covers messages for all as well, so two
  // of those give "nobody" and "2".
  std::string mail_shown, count;
};

class MailLines : public RunFixture, public ::testing::WithParamInterface<MailCase> {};

// Five calls of six letters with four spaces make 34 characters, of which 29 are shown, ending in
// the first E. The count of 40000 lies above 32767, so a signed 16-bit number would show it as
// -25536.
TEST_P(MailLines, ShowCallsAndCount) {
  const MailCase& c = GetParam();
  fake_.files.add_file("TSTHOST.DMS", c.message_base);
  ScreenAtEnd at_end = run();
  layout::FinishedValues values;
  values.mail_shown = c.mail_shown;
  values.count = c.count;
  EXPECT_TRUE(same_screen(layout::finished_screen(values).screen(), at_end.screen));
}

// Records follow one another with nothing between them. An empty call makes a message for all, and
// an empty list gives an empty base.
std::string calls(std::initializer_list<std::string_view> list) {
  std::string base;
  for (std::string_view call : list) base += message_record(call);
  return base;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bases, MailLines, ::testing::Values(
    MailCase{"EmptyBaseShowsZeroAndNoMailText", "", "nobody", "0"},
    MailCase{"NoPersonalMailShowsNoMailText", calls({"", ""}), "nobody", "2"},
    MailCase{"LongListCutTo29", calls({"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}),
             "AAAAAA BBBBBB CCCCCC DDDDDD E", "5"},
    MailCase{"Count40000HasNoSign", std::string(40000 * test_support::kMessageRecordBytes, 'x'), "nobody", "40000"}),
    test_support::CaseName());
// clang-format on

TEST_F(RunFixture, EmptyMailListShowsTheLabelAlone) {
  // A configuration that ends after the month names: no no-mail text and no tagline file.
  Configuration configuration;
  configuration.no_mail.clear();
  configuration.tagline_file.clear();
  fake_.files.add_file("LUVIC.CFG", configuration.text());
  // The single message is for all, so it raises the count to 1 but leaves no call to list.
  fake_.files.add_file("TSTHOST.DMS", calls({""}));
  ScreenAtEnd at_end = run();
  layout::FinishedValues values;
  values.mail_shown = "";
  values.count = "1";
  // \xFE is a single CP437 byte, a small square. The space after it also ends the hex escape,
  // which would otherwise take in any hex digits that followed.
  values.tagline_shown = "\xFE No TagLiNe AvailaBle...";
  EXPECT_TRUE(same_screen(layout::finished_screen(values).screen(), at_end.screen));
}

struct StripCase {
  const char* name;
  friend void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }
  const char* given;
  const char* shown;
};

class StripDirectories : public ::testing::TestWithParam<StripCase> {};

// Slash and backslash count alike and the later one decides, so "A\B/C.TXT" and "A/B\C.TXT" both
// give "C.TXT". A colon is no separator, so "C:NEWS.TXT" stays whole, and a path ending in a
// separator gives an empty name.
TEST_P(StripDirectories, KeepsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(strip_directories(GetParam().given).view(), GetParam().shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, StripDirectories, ::testing::Values(
    StripCase{"PlainNameUnchanged", "NEWS.TXT", "NEWS.TXT"},
    StripCase{"Empty", "", ""},
    StripCase{"DosPath", "C:\\TEXT\\NEWS.TXT", "NEWS.TXT"},
    StripCase{"DriveOnlyStays", "C:NEWS.TXT", "C:NEWS.TXT"},
    StripCase{"TrailingBackslash", "C:\\TEXT\\", ""},
    StripCase{"PosixPath", "/srv/host/NEWS.TXT", "NEWS.TXT"},
    StripCase{"SlashAfterBackslash", "A\\B/C.TXT", "C.TXT"},
    StripCase{"BackslashAfterSlash", "A/B\\C.TXT", "C.TXT"}),
    test_support::CaseName());
// clang-format on

}  // namespace
}  // namespace luvic
