// Display: the screen painted before each wait and at the end, or plain lines without a terminal.
#include "screen/display.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/terminal_emulator.hpp"

namespace luvic {
namespace {

using test_support::TerminalEmulator;

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() : console_(screen_, 7, {1, 1}) {}

  Display make_display() { return Display(screen_, console_, terminal_, errors_); }

  TextScreen screen_;
  Console console_;
  FakeTerminal terminal_;
  FakeErrorStream errors_;
};

TEST_F(DisplayTest, PlainModeWritesTheLogAsTrimmedUtf8LinesAndNothingToTheTerminal) {
  terminal_.is_present = false;
  console_.message_line("");
  console_.message_line("\xFE LUVIC V4.02  ");
  console_.message_line("  \xC9\xCD\xBB \x84 ");
  console_.log_line("Inputfile  : LUVIC.TXT NOT found!!!");
  Display display(screen_, console_, terminal_, errors_);
  EXPECT_EQ(display.mode(), ScreenMode::plain);
  display.present();
  display.finish();
  EXPECT_EQ(errors_.written,
            "\n\u25A0 LUVIC V4.02\n  \u2554\u2550\u2557 \u00E4\nInputfile  : LUVIC.TXT NOT "
            "found!!!\n");
  EXPECT_EQ(terminal_.written, "");
}

TEST_F(DisplayTest, PlainModeWithAnEmptyLogWritesNothing) {
  Display display(screen_, console_, terminal_, errors_);
  display.finish();
  EXPECT_EQ(errors_.written, "");
}

TEST_F(DisplayTest, DumbTerminalIsPlain) {
  terminal_.is_present = true;
  terminal_.terminal_type = {true, "dumb"};
  console_.message_line("  TSTHOST.DMS not found!");
  Display display(screen_, console_, terminal_, errors_);
  display.finish();
  EXPECT_EQ(terminal_.written, "");
  EXPECT_EQ(errors_.written, "  TSTHOST.DMS not found!\n");
}

TEST_F(DisplayTest, PaintedModePaintsAtEachPresentAndAtTheEndClearingOnlyFirst) {
  terminal_.is_present = true;
  console_.message_line("  Requires TSTHOST...");
  Display display(screen_, console_, terminal_, errors_);
  EXPECT_EQ(display.mode(), ScreenMode::painted);
  display.present();
  display.finish();
  ASSERT_EQ(terminal_.paints.size(), 2u);
  TerminalEmulator first(25, 80), second(25, 80);
  first.feed(std::string_view(terminal_.written).substr(0, terminal_.paints[0]));
  second.feed(std::string_view(terminal_.written).substr(terminal_.paints[0]));
  EXPECT_EQ(first.clears(), 1);
  EXPECT_EQ(second.clears(), 0);
  EXPECT_EQ(second.at(2, 0).glyph, "R");
  EXPECT_EQ(second.cursor_row(), 2);
  EXPECT_EQ(errors_.written, "");
}

TEST_F(DisplayTest, BeepsSoundOnceAfterThePaintThatFollowsThem) {
  terminal_.is_present = true;
  Display display(screen_, console_, terminal_, errors_);
  console_.write_text("\a\a");
  display.present();
  display.finish();
  ASSERT_EQ(terminal_.paints.size(), 2u);
  EXPECT_EQ(terminal_.written[terminal_.paints[0] - 1], '\a');
  EXPECT_NE(terminal_.written.back(), '\a');
  EXPECT_EQ(std::count(terminal_.written.begin(), terminal_.written.end(), '\a'), 1);
}

// A console of cells (Windows) gets the cells themselves at each wait and at the end, whatever
// TERM says: at a wait its cursor where the console's is, at the end below the picture, so that a
// batch file's next line does not cover it; nothing goes to the terminal or standard error.
TEST_F(DisplayTest, CellConsoleIsShownItsCellsAtEachPresentAndAtTheEnd) {
  terminal_.has_cell_console = true;
  terminal_.terminal_type = {false, ""};
  console_.set_text_colour(30);  // blinking light cyan: the console drops the blink itself
  console_.message_line("  Requires TSTHOST...");
  console_.write_text("\a");
  Display display(screen_, console_, terminal_, errors_);
  EXPECT_EQ(display.mode(), ScreenMode::cells);
  display.present();
  console_.write_text("x");
  display.finish();
  const std::vector<FakeCellConsole::Shown>& shown = terminal_.cells.shown;
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].cells.size(), 4000u);
  EXPECT_EQ(shown[0].cells[2 * 2], 'R');
  EXPECT_EQ(shown[0].cells[2 * 2 + 1], 0x8E);
  EXPECT_EQ(shown[0].cells[2 * 80], 0) << "the cell the beep stood at stays as it was";
  EXPECT_EQ(shown[1].cells[2 * 80], 'x');
  EXPECT_EQ(shown[0].column, 1);
  EXPECT_EQ(shown[0].row, 2);
  EXPECT_EQ(shown[1].column, 1);
  EXPECT_EQ(shown[1].row, 3);
  EXPECT_EQ(terminal_.cells.bells, 1);
  EXPECT_EQ(terminal_.written, "");
  EXPECT_EQ(errors_.written, "");
}

// The console of cells ends its run the way a painted terminal does: the cursor on the first row
// below the last one not blank in the normal colours, or on the console's last row.
TEST_F(DisplayTest, CellConsoleEndsWithItsCursorBelowThePicture) {
  struct Case {
    int last_row;  // 1-based, the last row holding anything
    int console_rows;
    int cursor_row;
  };
  for (const Case c : {Case{24, 25, 25}, Case{25, 25, 25}, Case{25, 30, 26}, Case{3, 25, 4}}) {
    TextScreen screen;
    Console console(screen, 7, {5, 7});
    screen.cells[TextScreen::index(10, c.last_row - 1)] = {'x', 7};
    FakeTerminal terminal;
    terminal.has_cell_console = true;
    terminal.terminal_size = {c.console_rows, 80};
    Display(screen, console, terminal, errors_).finish();
    ASSERT_EQ(terminal.cells.shown.size(), 1u);
    EXPECT_EQ(terminal.cells.shown[0].column, 1) << c.last_row << " " << c.console_rows;
    EXPECT_EQ(terminal.cells.shown[0].row, c.cursor_row) << c.last_row << " " << c.console_rows;
  }
}

// A failed run on a terminal says which file and why after the picture, on standard error (the
// terminal, unless redirected), where the prompt would have gone; the picture is left as it is.
TEST_F(DisplayTest, ReasonLineFollowsThePictureOnATerminalAndOnAConsoleOfCells) {
  for (const bool cells : {false, true}) {
    TextScreen screen;
    Console console(screen, 7, {1, 1});
    console.message_line("  LUVIC.CFG not found!");
    console.log_reason({FileErrorKind::refused, "Permission denied", "/srv/LUVIC.CFG"});
    FakeTerminal terminal;
    terminal.is_present = !cells;
    terminal.has_cell_console = cells;
    FakeErrorStream errors;
    Display(screen, console, terminal, errors).finish();
    EXPECT_EQ(errors.written, "luvic: /srv/LUVIC.CFG: Permission denied\n") << cells;
    if (cells) {
      ASSERT_EQ(terminal.cells.shown.size(), 1u);
      EXPECT_EQ(terminal.cells.shown[0].row, 2);
    } else {
      TerminalEmulator shown(25, 80);
      shown.feed(terminal.written);
      EXPECT_EQ(shown.at(2, 0).glyph, "L");
      EXPECT_EQ(shown.cursor_row(), 2);
      EXPECT_EQ(shown.cursor_column(), 1);
    }
  }
}

struct OwnRowCase {
  const char* name;
  int last_row;  // 1-based: the picture holds every row up to this one
  TerminalSize size;
  int paint_row;  // where the last paint leaves the cursor, at column 1
  bool line_end;  // a line end follows the paint: the picture holds that row
};

class ReasonLineRows : public ::testing::TestWithParam<OwnRowCase> {};

// On a terminal a failed run's reason line stands on rows of its own: on the row below the
// picture, or where the picture fills the terminal after a line end that scrolls it a row, so
// that no cell of the picture stays beside it. A run that ends well adds no line end.
TEST_P(ReasonLineRows, StandOnRowsOfTheirOwn) {
  const OwnRowCase& c = GetParam();
  for (const bool failed : {true, false}) {
    TextScreen screen;
    Console console(screen, 7, {1, 1});
    for (int row = 0; row < c.last_row; ++row) screen.cells[TextScreen::index(10, row)] = {'x', 7};
    if (failed) {
      console.log_reason({FileErrorKind::not_found, "No such file or directory", "/srv/A.DMS"});
    }
    FakeTerminal terminal;
    terminal.is_present = true;
    terminal.terminal_size = c.size;
    FakeErrorStream errors;
    Display(screen, console, terminal, errors).finish();
    EXPECT_EQ(errors.written, failed ? "luvic: /srv/A.DMS: No such file or directory\n" : "");
    std::string_view painted = terminal.written;
    const bool line_end = painted.ends_with('\n');
    EXPECT_EQ(line_end, failed && c.line_end) << "failed: " << failed;
    if (line_end) painted.remove_suffix(1);
    TerminalEmulator shown(c.size.rows, c.size.columns);
    shown.feed(painted);
    EXPECT_EQ(shown.problems(), std::vector<std::string>{});
    EXPECT_EQ(shown.cursor_row(), c.paint_row);
    EXPECT_EQ(shown.cursor_column(), 1);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, ReasonLineRows, ::testing::Values(
    OwnRowCase{"RowBelowTheFooterIsFree", 24, {25, 80}, 25, false},
    OwnRowCase{"PictureReachingTheLastRow", 25, {25, 80}, 25, true},
    OwnRowCase{"TerminalOf24Rows", 24, {24, 80}, 24, true},
    OwnRowCase{"TerminalOf17Rows", 24, {17, 80}, 17, true},
    OwnRowCase{"TerminalOf40By10", 24, {10, 40}, 10, true},
    OwnRowCase{"TallerTerminal", 25, {30, 80}, 26, false},
    OwnRowCase{"PictureEndingHighUp", 3, {17, 80}, 4, false}),
    test_support::CaseName());
// clang-format on

// Standard output on the terminal follows the picture: painted for the last time before the
// text, with a row of its own for the text, and never again over it.
TEST_F(DisplayTest, TextAfterThePictureIsNotPaintedOver) {
  terminal_.is_present = true;
  terminal_.terminal_size = {17, 80};
  screen_.cells[TextScreen::index(0, 16)] = {'x', 7};  // on the terminal's last row
  Display display(screen_, console_, terminal_, errors_);
  display.end_picture_for_text();
  const std::string before_text = terminal_.written;
  ASSERT_TRUE(before_text.ends_with('\n')) << "the picture fills the terminal";
  TerminalEmulator shown(17, 80);
  shown.feed(std::string_view(before_text).substr(0, before_text.size() - 1));
  EXPECT_EQ(shown.clears(), 1);
  EXPECT_EQ(shown.cursor_row(), 17);
  display.end_picture_for_text();
  display.finish();
  EXPECT_EQ(terminal_.written, before_text);
  EXPECT_EQ(errors_.written, "");
}

// A text that failed after it began: the picture, now with its message, is painted again on a
// cleared terminal, and the reason line stands below it.
TEST_F(DisplayTest, PictureChangedAfterTheTextIsPaintedAgainOnAClearedTerminal) {
  terminal_.is_present = true;
  console_.message_line("  first");
  Display display(screen_, console_, terminal_, errors_);
  display.end_picture_for_text();
  const std::size_t before_text = terminal_.written.size();
  console_.message_line("\xFE  I/O error!...");
  console_.log_reason({FileErrorKind::other, "Broken pipe", "standard output"});
  display.finish();
  TerminalEmulator shown(25, 80);
  shown.feed(std::string_view(terminal_.written).substr(before_text));
  EXPECT_EQ(shown.problems(), std::vector<std::string>{});
  EXPECT_EQ(shown.clears(), 1);
  EXPECT_EQ(shown.at(0, 1).glyph, "\u25A0");
  EXPECT_EQ(shown.cursor_row(), 3);
  EXPECT_EQ(errors_.written, "luvic: standard output: Broken pipe\n");
}

// Plain lines and a console of cells have no picture that a text could follow.
TEST_F(DisplayTest, OnlyAPaintedTerminalEndsItsPictureForText) {
  for (const bool cells : {false, true}) {
    FakeTerminal terminal;
    terminal.has_cell_console = cells;
    Display display(screen_, console_, terminal, errors_);
    display.end_picture_for_text();
    EXPECT_EQ(terminal.written, "") << cells;
    EXPECT_TRUE(terminal.cells.shown.empty()) << cells;
  }
}

// A run that ends well has no reason line.
TEST_F(DisplayTest, NormalEndOnATerminalWritesNothingToStandardError) {
  terminal_.is_present = true;
  Display display(screen_, console_, terminal_, errors_);
  display.finish();
  EXPECT_EQ(errors_.written, "");
  EXPECT_NE(terminal_.written, "");
}

TEST_F(DisplayTest, NoColourTerminalGetsTheGlyphsWithoutColours) {
  terminal_.is_present = true;
  terminal_.terminal_type.no_colour = true;
  console_.message_line("  Requires TSTHOST...");
  Display display(screen_, console_, terminal_, errors_);
  display.present();
  display.finish();
  TerminalEmulator terminal(25, 80);
  terminal.feed(terminal_.written);
  EXPECT_EQ(terminal.problems(), std::vector<std::string>{});
  EXPECT_EQ(terminal.colour_changes(), 0);
  EXPECT_EQ(terminal_.written.find("\x1b[0"), std::string::npos);
  EXPECT_EQ(terminal.at(2, 0).glyph, "R");
  EXPECT_EQ(terminal_.interrupt_text, "") << "nothing to reset";
}

// Before a wait (the tone, a template typed at the terminal) an interrupt may come: it must
// leave what the ending would have written.
TEST_F(DisplayTest, PlainLinesAreReadyForAnInterruptFromEachWaitOn) {
  console_.message_line("  first");
  Display display(screen_, console_, terminal_, errors_);
  display.present();
  EXPECT_EQ(errors_.interrupt_text, "  first\n");
  console_.log_line("second");
  display.present();
  EXPECT_EQ(errors_.interrupt_text, "  first\nsecond\n");
  display.finish();
  EXPECT_EQ(errors_.interrupt_text, "") << "written once, not again by a late interrupt";
  EXPECT_EQ(errors_.written, "  first\nsecond\n");
}

// A file's name is the user's: whatever bytes it holds, none reaches standard error raw.
TEST_F(DisplayTest, ReasonLineShowsAnyNameSafely) {
  console_.message_line("  TSTHOST.DMS not found!");
  console_.log_reason({FileErrorKind::not_found, "No such file or directory",
                       "/srv/Gr\xC3\xBC\xC3\x9F\x65/\x1b[2J\x07\x84.DMS"});
  Display display(screen_, console_, terminal_, errors_);
  display.finish();
  EXPECT_EQ(errors_.written,
            "  TSTHOST.DMS not found!\nluvic: /srv/Gr\u00FC\u00DFe/\u2190[2J\u2022\u00E4.DMS: No "
            "such file or directory\n");
}

TEST_F(DisplayTest, PaintedScreenIsResetByAnInterruptAfterItsFirstPaint) {
  terminal_.is_present = true;
  Display display(screen_, console_, terminal_, errors_);
  EXPECT_EQ(terminal_.interrupt_text, "");
  display.present();
  EXPECT_EQ(terminal_.interrupt_text, "\x1b[0m");
}

}  // namespace
}  // namespace luvic
