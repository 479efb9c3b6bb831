// The console: control characters, wrapping, scrolling at the bottom row, colours and the cursor.
#include "screen/console.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/case_name.hpp"
#include "unit/screen/expected_screen.hpp"
#include "unit/screen/screen_diff.hpp"

namespace luvic {
namespace {

// Drives a Console over a TextScreen and compares the whole screen with one built separately in
// ExpectedScreen, so a stray change in a cell fails as well. The tables cover writing, scrolling,
// colours and cursor moves; single tests cover long text, numbers, clearing and message lines.
// Cursor positions count from 1 and screen cells from 0, so expected positions are reduced by one
// on the way. Attributes combine text colour, background and blink in one byte, with 7 as the
// usual start.
struct WriteCase {
  const char* name;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
  CursorPosition start;
  std::string text;
  // Each shown character as (column, row, character), 1-based like the cursor.
  std::vector<std::tuple<int, int, char>> shown;
  CursorPosition end;
  int beeps;
};

class WriteText : public ::testing::TestWithParam<WriteCase> {};

// A character overwritten later is left out of the row's list: in "AB\bC" the C replaces B at
// column 6, so only A and C are expected.
TEST_P(WriteText, ShowsCharactersAndMovesTheCursor) {
  const WriteCase& c = GetParam();
  TextScreen screen;
  Console console(screen, 7, c.start);
  console.write_text(ShortText(c.text));

  ExpectedScreen expected;
  for (auto [column, row, character] : c.shown) {
    // Characters are placed one by one, because control characters may leave gaps or change the
    // row between them.
    expected.text(column - 1, row - 1, std::string(1, character), 7);
  }
  EXPECT_TRUE(same_screen(expected.screen(), screen));
  EXPECT_EQ(console.cursor(), c.end);
  EXPECT_EQ(console.beeps(), c.beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WriteText, ::testing::ValuesIn(std::vector<WriteCase>{
    {"BellBeeps", {5, 3}, "A\aB", {{5, 3, 'A'}, {6, 3, 'B'}}, {7, 3}, 1},
    {"BackspaceStepsBack", {5, 3}, "AB\bC", {{5, 3, 'A'}, {6, 3, 'C'}}, {7, 3}, 0},
    {"BackspaceStopsAtColumn1", {1, 3}, "\b\bX", {{1, 3, 'X'}}, {2, 3}, 0},
    {"LineFeedKeepsTheColumn", {5, 3}, "A\nB", {{5, 3, 'A'}, {6, 4, 'B'}}, {7, 4}, 0},
    {"CarriageReturn", {5, 3}, "AB\rC", {{5, 3, 'A'}, {6, 3, 'B'}, {1, 3, 'C'}}, {2, 3}, 0},
    {"Column80Wraps", {79, 2}, "XYZ", {{79, 2, 'X'}, {80, 2, 'Y'}, {1, 3, 'Z'}}, {2, 3}, 0},
    {"OtherControlsShown", {1, 1}, "\1\x1B\x7F", {{1, 1, 1}, {2, 1, 27}, {3, 1, 127}}, {4, 1}, 0}}),
    test_support::CaseName());
// clang-format on

TEST(WriteText, EightyFiveCharactersFillTheRowAndPutFiveOnTheNext) {
  TextScreen screen;
  Console console(screen);
  // Five more than a row holds: the 81st character goes to the first column of row 2, and the
  // cursor stops after the fifth, at column 6.
  const std::string text = std::string(80, 'a') + "bcdef";
  console.write_text(ShortText(text));
  EXPECT_TRUE(same_screen(ExpectedScreen().text(0, 0, text, 7).screen(), screen));
  EXPECT_EQ(console.cursor(), (CursorPosition{6, 2}));
}

TEST(WriteText, NumbersAsPlainDigits) {
  TextScreen screen;
  Console console(screen);
  console.write_number(0);
  console.write_text(" ");
  // Above 32767, so a value squeezed into a signed 16-bit number would not come out as these
  // digits.
  console.write_number(40000);
  EXPECT_TRUE(same_screen(ExpectedScreen().text(0, 0, "0 40000", 7).screen(), screen));
}

// Moving down from row 25 scrolls the visible rows up and blanks row 25 in the current colours.
struct ScrollCase {
  const char* name;
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
  CursorPosition start;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*act)(Console&);
  // What the action writes on row 25 before the scroll, and on the new row 25 after it.
  std::string before_scroll, after_scroll;
  CursorPosition end;
};

class Scroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scroll, MovesTheVisibleRowsUpByOne) {
  const ScrollCase& c = GetParam();
  TextScreen screen;
  ExpectedScreen expected;
  for (int row = 0; row < kScreenRows; ++row) {
    // Text and colours differ from row to row, so a row that is lost, doubled or moved without its
    // attributes is noticed.
    expected.text(0, row, "row " + std::to_string(row), static_cast<TextAttribute>(row));
  }
  // Lies below the 25 visible rows and must stay where it is when they scroll.
  expected.text(0, 30, "behind the screen", 0x12);
  screen = expected.screen();
  Console console(screen, 7, c.start);
  // Turns the start attribute 7 into 0x17, which the blanked row must take on; a blank in the
  // start colours would fail.
  console.set_background(1);
  c.act(console);

  // The order follows the action: text written before the scroll moves up with its row, and text
  // written afterwards lands on the fresh one. For 80 '=' and a '+', the '=' end on row 24 and the
  // '+' opens row 25, leaving the cursor at column 2.
  expected.text(c.start.column - 1, 24, c.before_scroll, 0x17).scroll_up(0x17);
  expected.text(0, 24, c.after_scroll, 0x17);
  EXPECT_TRUE(same_screen(expected.screen(), screen));
  EXPECT_EQ(console.cursor(), c.end);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Scroll, ::testing::Values(
    ScrollCase{"EndLine", {10, 25}, [](Console& c) { c.end_line(); }, "", "", {1, 25}},
    ScrollCase{"LineFeed", {10, 25}, [](Console& c) { c.write_text("\n"); }, "", "", {10, 25}},
    ScrollCase{"WritingPastColumn80", {1, 25},
               [](Console& c) { c.write_text(ShortText(std::string(80, '=') + "+")); },
               std::string(80, '='), "+", {2, 25}}),
    test_support::CaseName());
// clang-format on

// `steps`: "t14" is set_text_colour 14, "b4" set_background 4, "r" restore_normal_colours.
struct ColourCase {
  const char* name;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
  TextAttribute start;
  // Separated by blanks and carried out from left to right. An empty string checks what the
  // constructor alone does to the start attribute.
  std::string steps;
  TextAttribute expected;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

// Background counts 16 and blink 128, so "b4 t14" gives 4 * 16 + 14 = 78. A text colour of 30 is
// 14 plus blink: on background 1 that is 0x80 + 0x10 + 0x0E = 0x9E.
TEST_P(Colours, GiveTheAttribute) {
  const ColourCase& c = GetParam();
  TextScreen screen;
  Console console(screen, c.start);
  std::istringstream steps(c.steps);
  for (std::string step; steps >> step;) {
    if (step[0] == 't') console.set_text_colour(std::stoi(step.substr(1)));
    if (step[0] == 'b') console.set_background(std::stoi(step.substr(1)));
    if (step[0] == 'r') console.restore_normal_colours();
  }
  EXPECT_EQ(console.current_attribute(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Colours, ::testing::ValuesIn(std::vector<ColourCase>{
    {"YellowOnRedIs78", 7, "b4 t14", 78},
    {"TextColourKeepsBackground", 0x17, "t4", 0x14},
    {"TextColourClearsBlink", 7, "t30 t2", 0x02},
    {"TextColourAbove15Blinks", 0x17, "t30", 0x9E},
    {"TextColour16BlinksBlack", 7, "t16", 0x80},
    {"BackgroundKeepsForegroundAndBlink", 7, "t31 b3", 0xBF},
    {"BackgroundIsMod8", 7, "b12", 0x47},
    {"RestoreGivesTheStartColours", 0x1E, "t20 b4 r", 0x1E},
    {"StartBlinkIsDropped", 0x9E, "", 0x1E}}),
    test_support::CaseName());
// clang-format on

struct MoveCase {
  const char* name;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
  // Given as plain numbers, since the rows include positions outside the 80 by 25 screen.
  int column, row;
  CursorPosition expected;
};

class MoveCursor : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCursor, GoesThereOrIsIgnored) {
  const MoveCase& c = GetParam();
  TextScreen screen;
  // No row of the table asks for 5, 5, so finding the cursor there afterwards means that the move
  // was ignored.
  Console console(screen, 7, {5, 5});
  console.move_cursor(c.column, c.row);
  EXPECT_EQ(console.cursor(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MoveCursor, ::testing::Values(
    MoveCase{"TopLeft", 1, 1, {1, 1}},
    MoveCase{"BottomRight", 80, 25, {80, 25}},
    MoveCase{"Column0Ignored", 0, 3, {5, 5}},
    MoveCase{"Column81Ignored", 81, 3, {5, 5}},
    MoveCase{"Row0Ignored", 3, 0, {5, 5}},
    MoveCase{"Row26Ignored", 3, 26, {5, 5}},
    MoveCase{"NegativeIgnored", -1, -1, {5, 5}}),
    test_support::CaseName());
// clang-format on

TEST(ClearScreen, BlanksTheVisibleCellsInTheCurrentColoursOnly) {
  TextScreen screen;
  // Starts away from the corner, so that the cursor's return to 1, 1 can be seen.
  Console console(screen, 7, {30, 12});
  console.set_background(1);
  console.clear_screen();
  // ExpectedScreen fills the visible part alone; cells beyond it must still be as a new TextScreen
  // has them.
  EXPECT_TRUE(same_screen(ExpectedScreen().fill_visible(32, 0x17).screen(), screen));
  EXPECT_EQ(console.cursor(), (CursorPosition{1, 1}));
}

// Two calls from row 4 leave the cursor on row 6, as an empty message also ends a line. The log
// keeps that empty entry and the leading blanks, so the plain text can repeat the spacing of the
// screen.
TEST(MessageLine, WritesEndsAndKeepsTheLineForThePlainLog) {
  TextScreen screen;
  Console console(screen, 7, {1, 4});
  console.message_line("  TSTHOST.DMS not found!");
  console.message_line("");
  EXPECT_TRUE(
      same_screen(ExpectedScreen().text(0, 3, "  TSTHOST.DMS not found!", 7).screen(), screen));
  EXPECT_EQ(console.cursor(), (CursorPosition{1, 6}));
  EXPECT_EQ(console.plain_log(), (std::vector<ShortText>{"  TSTHOST.DMS not found!", ""}));
}

}  // namespace
}  // namespace luvic
