// The painter: SGR colours, a glyph for every byte, nothing raw or wrapped, the cursor at the end.
#include "screen/paint_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/shared/cp437.hpp"
#include "screen/below_picture.hpp"
#include "support/case_name.hpp"
#include "support/terminal_emulator.hpp"

namespace luvic {
namespace {

using test_support::TerminalCell;
using test_support::TerminalEmulator;

// Feeds the text made by paint_screen to a terminal emulator and checks the emulator's cells,
// colours, cursor and list of problems against the screen that was painted. Nearly all checks go
// through the emulator, so a painter may choose other escape sequences as long as the picture is
// the same. Because an empty problem list proves something only if the emulator complains when it
// should, the last tests feed it faulty text by hand. Cells are addressed 0-based as (column,
// row), the cursor is 1-based, and terminal sizes are given as rows, then columns.
struct ColourCase {
  const char* name;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
  int pc;
  // PC colours have blue in bit 0 and red in bit 2, SGR the other way round, so the outer bits
  // swap: 6 (110) becomes 3 (011), hence 33. Colours from 8 on count from 90 instead of 30: 12 is
  // 8 + 4, hence 91.
  int foreground;  // SGR
  // The 0 in the rows from 8 on is a filler that the test does not read.
  int background;  // SGR; PC backgrounds are 0-7 only
};

class PcColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PcColour, PaintsAsItsSgrNumber) {
  const ColourCase& c = GetParam();
  TextScreen screen;
  screen.cells[0] = {'F', static_cast<TextAttribute>(c.pc)};
  // The background sits in bits 4 to 6: colour 4 gives 4 << 4 | 15 = 0x4F. From 8 on the shift
  // would set bit 7, which means blink.
  if (c.pc < 8) screen.cells[1] = {'B', static_cast<TextAttribute>(c.pc << 4 | 15)};
  TerminalEmulator terminal(25, 80);
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, true));

  // The conversion is checked directly as well as through the emulator, so a failure shows whether
  // the number or the painting is wrong.
  EXPECT_EQ(ansi_foreground(static_cast<TextAttribute>(c.pc)), c.foreground);
  EXPECT_EQ(terminal.at(0, 0).foreground, c.foreground);
  EXPECT_EQ(terminal.at(0, 0).background, 40);
  if (c.pc < 8) {
    EXPECT_EQ(ansi_background(static_cast<TextAttribute>(c.pc << 4)), c.background);
    EXPECT_EQ(terminal.at(1, 0).background, c.background);
  }
  EXPECT_TRUE(terminal.problems().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Palette, PcColour, ::testing::Values(
    ColourCase{"Black", 0, 30, 40},
    ColourCase{"Blue", 1, 34, 44},
    ColourCase{"Green", 2, 32, 42},
    ColourCase{"Cyan", 3, 36, 46},
    ColourCase{"Red", 4, 31, 41},
    ColourCase{"Magenta", 5, 35, 45},
    ColourCase{"Brown", 6, 33, 43},
    ColourCase{"LightGrey", 7, 37, 47},
    ColourCase{"DarkGrey", 8, 90, 0},
    ColourCase{"LightBlue", 9, 94, 0},
    ColourCase{"LightGreen", 10, 92, 0},
    ColourCase{"LightCyan", 11, 96, 0},
    ColourCase{"LightRed", 12, 91, 0},
    ColourCase{"LightMagenta", 13, 95, 0},
    ColourCase{"Yellow", 14, 93, 0},
    ColourCase{"White", 15, 97, 0}),
    test_support::CaseName());
// clang-format on

TEST(PaintScreen, BlinkIsSgr5AndEndsWithItsCell) {
  TextScreen screen;
  screen.cells[0] = {'*', 0xCE};  // blinking yellow on red
  // Same colours as the cell before, without blink, so the painter has to treat a change of blink
  // alone as a change of colour.
  screen.cells[1] = {'-', 0x4E};
  TerminalEmulator terminal(25, 80);
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, true));
  EXPECT_TRUE(terminal.at(0, 0).blink);
  EXPECT_EQ(terminal.at(0, 0).foreground, 93);
  EXPECT_EQ(terminal.at(0, 0).background, 41);
  EXPECT_FALSE(terminal.at(1, 0).blink);
}

// A screen holding every byte in many colours, as the run's screens never would all at once.
TextScreen every_byte_screen() {
  TextScreen screen;
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    // The attribute moves on every seven cells, so all 256 values are reached within 256 * 7 =
    // 1792 cells, inside the 2000 visible ones. The characters go round every 256 cells and so
    // meet different attributes.
    screen.cells[i] = {static_cast<std::uint8_t>(i % 256), static_cast<TextAttribute>(i / 7 % 256)};
  }
  return screen;
}

TEST(PaintScreen, EveryCellShowsAsItsGlyphAndColoursWithNothingRaw) {
  const TextScreen screen = every_byte_screen();
  TerminalEmulator terminal(25, 80);
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, true));
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell& cell = screen.at(column, row);
      const TerminalCell& shown = terminal.at(column, row);
      // Names the cell in a failure message; the assertions inside the loop would otherwise not
      // say where they stopped.
      SCOPED_TRACE("cell (" + std::to_string(column) + ", " + std::to_string(row) + ")");
      ASSERT_EQ(shown.glyph, cp437_glyph(cell.character));
      ASSERT_EQ(shown.foreground, ansi_foreground(cell.attribute));
      ASSERT_EQ(shown.background, ansi_background(cell.attribute));
      // Bit 7 of the attribute is blink, so it must not show up as a brighter background.
      ASSERT_EQ(shown.blink, (cell.attribute & 0x80) != 0);
    }
  }
}

struct ChangeCase {
  const char* name;
  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
  int first_cell, cells;  // a run of cells in another colour
  // Counts the first colour set too. A run in the middle needs three: the start, the change into
  // the run and the change back. A run up to the last cell has no change back, hence two.
  int colour_changes;
};

class ColourChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ColourChange, IsEmittedOnlyWhereTheColourChanges) {
  const ChangeCase& c = GetParam();
  TextScreen screen;
  screen.cells.fill({'.', 7});
  // With `cells` 0 the loop does nothing and the screen keeps one colour. The run from 470 to 489
  // crosses from row 5 to row 6 at cell 480 and still expects three changes, so a new row must not
  // repeat the colour.
  for (int i = c.first_cell; i < c.first_cell + c.cells; ++i) screen.cells[i].attribute = 0x1F;
  TerminalEmulator terminal(25, 80);
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, true));
  EXPECT_EQ(terminal.colour_changes(), c.colour_changes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, ColourChange, ::testing::Values(
    ChangeCase{"OneColourOnce", 0, 0, 1},
    ChangeCase{"ARunInTheMiddleOfARow", 410, 10, 3},
    ChangeCase{"ARunAcrossARowEnd", 470, 20, 3},
    ChangeCase{"ARunToTheLastCell", 1990, 10, 2}),
    test_support::CaseName());
// clang-format on

struct GlyphCase {
  const char* name;
  friend void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }
  std::uint8_t byte;
  const char* glyph;
};

class Glyph : public ::testing::TestWithParam<GlyphCase> {};

// The bytes below 32 and 127 matter most: sent raw they would act as controls, yet each needs a
// picture, or a blank in the case of 0.
TEST_P(Glyph, IsTheCodePage437Picture) {
  EXPECT_EQ(cp437_glyph(GetParam().byte), GetParam().glyph);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, Glyph, ::testing::Values(
    GlyphCase{"NulIsABlank", 0, " "},
    GlyphCase{"SmileyFor1", 1, "\u263A"},
    GlyphCase{"BulletFor7", 7, "\u2022"},
    GlyphCase{"InverseCircleFor10", 10, "\u25D9"},
    GlyphCase{"NoteFor13", 13, "\u266A"},
    GlyphCase{"ArrowFor27", 27, "\u2190"},
    GlyphCase{"TriangleFor31", 31, "\u25BC"},
    GlyphCase{"Blank", 32, " "},
    GlyphCase{"Letter", 'A', "A"},
    GlyphCase{"HouseFor127", 127, "\u2302"},
    GlyphCase{"CedillaFor128", 128, "\u00C7"},
    GlyphCase{"UmlautFor132", 132, "\u00E4"},
    GlyphCase{"SingleLineFor196", 196, "\u2500"},
    GlyphCase{"DoubleLineFor205", 205, "\u2550"},
    GlyphCase{"DegreeFor248", 248, "\u00B0"},
    GlyphCase{"DotFor249", 249, "\u2219"},
    GlyphCase{"SquareFor254", 254, "\u25A0"},
    GlyphCase{"NoBreakSpaceFor255", 255, "\u00A0"}),
    test_support::CaseName());
// clang-format on

TEST(PaintScreen, OnlyTheFirstPaintClears) {
  const TextScreen screen = every_byte_screen();
  TerminalEmulator terminal(25, 80);
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, true));
  EXPECT_EQ(terminal.clears(), 1);
  // The same emulator receives the second paint, so its counter would go to 2 if a repaint cleared
  // again.
  terminal.feed(paint_screen(screen, {1, 1}, {25, 80}, false));
  EXPECT_EQ(terminal.clears(), 1);
  EXPECT_TRUE(terminal.problems().empty());
}

TEST(PaintScreen, EndsWithTheCursorAtTheConsoleCursorAndColoursReset) {
  TerminalEmulator terminal(25, 80);
  // Column 37, row 12: two different numbers, so exchanged coordinates would show.
  terminal.feed(paint_screen(every_byte_screen(), {37, 12}, {25, 80}, true));
  EXPECT_EQ(terminal.cursor_row(), 12);
  EXPECT_EQ(terminal.cursor_column(), 37);
  // The last visible cell, 1999, has attribute 1999 / 7 % 256 = 29, which is not the default, so
  // the colours are default at the end only if the painter resets them.
  EXPECT_TRUE(terminal.colours_are_default());
}

struct SizeCase {
  const char* name;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
  // What the painter is told. It can differ from the real terminal: {0, 0} stands for an unknown
  // size and is taken as 25 rows by 80 columns.
  TerminalSize reported;
  int rows, columns;  // of the terminal that is really there
  CursorPosition cursor;
  // Expected after limiting to the terminal: a cursor at column 70, row 24 ends at column 60, row
  // 20 on a terminal of 20 by 60.
  int cursor_row, cursor_column;
};

class TerminalSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TerminalSizes, DrawOnlyWhatFitsAndNeverWrap) {
  const SizeCase& c = GetParam();
  const TextScreen screen = every_byte_screen();
  // Built with the real size, so a glyph or a move beyond it is listed as a problem.
  TerminalEmulator terminal(c.rows, c.columns);
  terminal.feed(paint_screen(screen, c.cursor, c.reported, true));
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
  // Only the part common to terminal and picture is compared: the top-left corner on a small
  // terminal, the 80 by 25 picture on a large one.
  for (int row = 0; row < std::min(c.rows, kScreenRows); ++row) {
    for (int column = 0; column < std::min(c.columns, kScreenColumns); ++column) {
      ASSERT_EQ(terminal.at(column, row).glyph, cp437_glyph(screen.at(column, row).character))
          << "cell (" << column << ", " << row << ")";
    }
  }
  EXPECT_EQ(terminal.cursor_row(), c.cursor_row);
  EXPECT_EQ(terminal.cursor_column(), c.cursor_column);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes, ::testing::Values(
    SizeCase{"Exact", {25, 80}, 25, 80, {80, 25}, 25, 80},
    SizeCase{"Smaller", {20, 60}, 20, 60, {70, 24}, 20, 60},
    SizeCase{"Larger", {50, 132}, 50, 132, {1, 24}, 24, 1},
    SizeCase{"UnknownTakenAs80By25", {0, 0}, 25, 80, {1, 24}, 24, 1}),
    test_support::CaseName());
// clang-format on

struct BelowCase {
  const char* name;
  friend void PrintTo(const BelowCase& c, std::ostream* os) { *os << c.name; }
  int last_row;  // 1-based: the last row holding anything, 0 for none
  int terminal_rows;
  int cursor_row;  // where the prompt goes
  bool fills;      // no row of the terminal is left below the picture
};

class BelowPicture : public ::testing::TestWithParam<BelowCase> {};

// The shell's prompt comes after the run: it must not cover what the run left on the screen, and
// the picture never scrolls, even on a terminal shorter than it.
TEST_P(BelowPicture, TheLastPaintLeavesTheCursorUnderTheLastRowShown) {
  const BelowCase& c = GetParam();
  TextScreen screen;
  // A blank in another background counts as shown; one in the normal background does not.
  for (int row = 0; row < kScreenRows; ++row) screen.cells[row * kScreenColumns] = {' ', 0x07};
  if (c.last_row > 0) screen.cells[(c.last_row - 1) * kScreenColumns + 5] = {' ', 0x17};
  TerminalEmulator terminal(c.terminal_rows, 80);
  terminal.feed(paint_screen(screen, {9, 3}, {c.terminal_rows, 80}, true,
                             {.colours = true, .below_picture = true, .normal = 0x07}));
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
  EXPECT_EQ(terminal.cursor_row(), c.cursor_row);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_EQ(terminal.scrolls(), 0);
  EXPECT_TRUE(terminal.colours_are_default());
  EXPECT_EQ(fills_terminal(screen, {c.terminal_rows, 80}, 0x07), c.fills);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, BelowPicture, ::testing::Values(
    BelowCase{"FooterRowLeavesTheBottomRow", 24, 25, 25, false},
    BelowCase{"BottomRowTakenStaysOnItWithoutScrolling", 25, 25, 25, true},
    BelowCase{"ShorterTerminalKeepsItsTitleBarInView", 24, 24, 24, true},
    BelowCase{"TerminalOf20RowsEndsOnItsLastRow", 20, 20, 20, true},
    BelowCase{"RowsBeyondTheTerminalDoNotCount", 22, 20, 1, false},
    BelowCase{"TallerTerminalHasRoomBelow", 25, 40, 26, false},
    BelowCase{"MessageHighUpKeepsThePromptThere", 3, 25, 4, false},
    BelowCase{"NothingShownGoesToTheTop", 0, 25, 1, false}),
    test_support::CaseName());
// clang-format on

TEST(PaintScreen, WithoutColoursWritesNoColourEscape) {
  TerminalEmulator terminal(25, 80);
  const std::string painted =
      paint_screen(every_byte_screen(), {1, 1}, {25, 80}, true, {.colours = false});
  terminal.feed(painted);
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
  // Cursor moves count from 1, so this prefix cannot belong to one of them.
  EXPECT_EQ(painted.find("\x1b[0"), std::string::npos) << "an SGR sequence";
  EXPECT_EQ(terminal.colour_changes(), 0);
  // Turning colours off must leave the glyphs in place; this cell holds byte 80, a "P".
  EXPECT_EQ(terminal.at(0, 1).glyph, cp437_glyph(every_byte_screen().at(0, 1).character));
}

// The checks above prove something only if the emulator objects to what a painter must not do.
TEST(TerminalEmulator, ObjectsToRawBytesWrapsAndMovesOutside) {
  TerminalEmulator terminal(2, 3);
  terminal.feed("ab\nc");
  // On three columns x, y and z fit and w would be at column 4. Positions in the messages are
  // row;column.
  terminal.feed("\x1b[1;1Hxyzw");
  terminal.feed("\x1b[3;1H");
  EXPECT_EQ(terminal.problems(),
            (std::vector<std::string>{"raw control byte 10", "glyph outside the terminal at 1;4",
                                      "move outside the terminal to 3;1"}));
}

TEST(TerminalEmulator, ObjectsToUnprintableGlyphsHalfMovesAndBytesAfterTheBell) {
  TerminalEmulator terminal(2, 3, /*final_bell=*/true);
  // The move takes bytes 0 to 5, so the two bytes of the control character are reported at 6 and
  // 7, one problem each.
  terminal.feed("\x1b[1;1H\xC2\x85");  // NEL, a C1 control
  // The move has one number where two are expected. The bell after it is accepted because
  // `final_bell` is set, but it must be the last byte, so the "x" fed next is a problem.
  terminal.feed("\x1b[2H\a");
  terminal.feed("x");
  EXPECT_EQ(terminal.problems(),
            (std::vector<std::string>{"bad or unprintable UTF-8 at byte 6",
                                      "bad or unprintable UTF-8 at byte 7",
                                      "move with other than two numbers", "bytes after the bell"}));
  // Without `final_bell` the bell is a raw control byte like the others.
  TerminalEmulator no_bell(2, 3);
  no_bell.feed("\a");
  EXPECT_EQ(no_bell.problems(), std::vector<std::string>{"raw control byte 7"});
}

TEST(TerminalEmulator, CountsTheGlyphsAfterEachMove) {
  TerminalEmulator terminal(2, 3);
  // Four moves but three counts: the bare "\x1b[H" is accepted without a problem and opens no
  // count of its own. The last move has no glyph after it and still gets its 0.
  terminal.feed("a\x1b[1;1Hbc\x1b[2;1Hd\x1b[H\x1b[2;3H");
  EXPECT_EQ(terminal.glyphs_before_any_move(), 1);
  EXPECT_EQ(terminal.glyphs_after_moves(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace luvic
