// The screen luvic paints on a real terminal (tmux, 80x25 unless told), read back glyph by glyph
// with colours.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "end_to_end/program_texts.hpp"
#include "end_to_end/tmux_pane.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

// PC colour numbers.
constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kRed = 4, kLightGrey = 7, kDarkGrey = 8;
constexpr int kLightCyan = 11, kYellow = 14, kWhite = 15;

// Text at a cell, all in one pair of colours.
struct Span {
  int row;  // 0-based
  int column;
  std::string text;  // UTF-8, one character per cell
  int foreground;
  int background;
};

std::string repeat(std::string_view glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

std::string grid_line(std::string_view left, std::string_view crossing, std::string_view right) {
  std::string line(left);
  for (int i = 0; i < 38; ++i) line += "\u2500" + std::string(crossing);
  return line + "\u2500" + std::string(right) + " ";
}

const std::string kGridTop = grid_line("\u250C", "\u252C", "\u2510");
const std::string kGridMiddle = grid_line("\u251C", "\u253C", "\u2524");
const std::string kGridBottom = grid_line("\u2514", "\u2534", "\u2518");
const std::string kFooter =
    "  LUVIC V4.02 \u2502 Copyright 2026, the luvic authors \u2502 news and mail for TSTHOST   ";
const std::string kTitleLine = std::string(31, ' ') + "LUVIC Version 4.02" + std::string(30, ' ');

std::string glyph_range(const std::string& line, int from, int count) {
  std::vector<std::string> glyphs = glyphs_of(line);
  std::string out;
  for (int i = from; i < from + count && i < static_cast<int>(glyphs.size()); ++i) {
    out += glyphs[i];
  }
  return out;
}

// Compares each span with the pane; a failure names the span and shows the row's text.
void expect_spans(const Pane& pane, const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    ASSERT_LT(span.row, static_cast<int>(pane.rows.size())) << span.text;
    std::vector<std::string> glyphs = glyphs_of(span.text);
    const int count = static_cast<int>(glyphs.size());
    std::ostringstream where;
    where << "row " << span.row << ", column " << span.column << ": expected \"" << span.text
          << "\"\n  the row is \"" << pane.text(span.row) << "\"";
    EXPECT_EQ(pane.text(span.row, span.column, count), span.text) << where.str();
    for (int i = 0; i < count; ++i) {
      const PaneCell& cell = pane.rows[span.row].at(span.column + i);
      if (cell.foreground != span.foreground || cell.background != span.background) {
        ADD_FAILURE() << where.str() << "\n  cell " << span.column + i << " has colours "
                      << cell.foreground << " on " << cell.background << ", expected "
                      << span.foreground << " on " << span.background;
        break;
      }
    }
  }
}

// The spans as a terminal of `size` shows them: its first rows and columns, nothing wrapped.
std::vector<Span> clipped(const std::vector<Span>& spans, PaneSize size) {
  std::vector<Span> shown;
  for (Span span : spans) {
    if (span.row >= size.rows || span.column >= size.columns) continue;
    span.text = glyph_range(span.text, 0, size.columns - span.column);
    shown.push_back(span);
  }
  return shown;
}

// The screen of every run that gets past the host check: title bar, grid, footer, info window;
// its last row is where a failed run's reason line goes.
std::vector<Span> frame_spans() {
  std::vector<Span> spans = {
      {1, 0, kGridTop, kBlue, kBlack},
      {2, 0, kGridMiddle, kBlue, kBlack},
      {4, 0, kGridMiddle, kBlue, kBlack},
      {5, 0, kGridMiddle, kBlue, kBlack},
      {6, 0, glyph_range(kGridMiddle, 0, 14), kBlue, kBlack},
      {6, 14, "\u2554" + repeat("\u2550", 8) + "[ LUVIC Info ]" + repeat("\u2550", 27) + "\u2557",
       kWhite, kCyan},
      {6, 65, glyph_range(kGridMiddle, 65, 15), kBlue, kBlack},
      {7, 14, "\u2551" + std::string(49, ' ') + "\u2551", kWhite, kCyan},
      {7, 65, glyph_range(kGridMiddle, 65, 2), kDarkGrey, kBlack},
      {7, 67, glyph_range(kGridMiddle, 67, 13), kBlue, kBlack},
      {12, 16, "Inputfile  : LUVIC.TXT", kBlack, kCyan},
      {13, 16, "Outputfile : TSTLUVIC.TXT", kBlack, kCyan},
      {14, 14, "\u255A" + repeat("\u2550", 49) + "\u255D", kWhite, kCyan},
      {14, 65, glyph_range(kGridMiddle, 65, 2), kDarkGrey, kBlack},
      {15, 0, glyph_range(kGridMiddle, 0, 16), kBlue, kBlack},
      {15, 16, glyph_range(kGridMiddle, 16, 51), kDarkGrey, kBlack},
      {17, 0, kGridMiddle, kBlue, kBlack},
      {23, 0, kFooter, kWhite, kBlue},
  };
  return spans;
}

// What a completed run adds: mail and count lines, date and time, the origin window.
std::vector<Span> completed_spans(const std::string& date_line, const std::string& time,
                                  const std::string& tagline_line) {
  std::vector<Span> spans = frame_spans();
  std::vector<Span> more = {
      {0, 0, date_line, kYellow, kRed},
      {0, 31, "LUVIC Version 4.02", kWhite, kRed},
      {0, 70, time, kYellow, kRed},
      {0, 78, " ", kWhite, kRed},
      {0, 79, " ", kLightGrey, kBlack},
      {8, 16, "Personal mail for: DK1AB  PA3XYZ OE1KLM", kBlack, kCyan},
      {9, 16, "8 active message(s)! ", kBlack, kCyan},
      {18, 0, "\u250C\u2500[ OriGin: ]" + repeat("\u2500", 65) + "\u2510", kWhite, kRed},
      {18, 79, " ", kBlue, kBlack},
      {19, 0, "\u2502", kWhite, kRed},
      {19, 1, tagline_line, kYellow, kRed},
      {19, 79, " ", kDarkGrey, kBlack},
      {20, 0, "\u2514" + repeat("\u2500", 77) + "\u2518", kWhite, kRed},
      {20, 79, " ", kDarkGrey, kBlack},
      {21, 0, "\u251C", kDarkGrey, kBlack},
      {21, 1, "\u2500", kBlue, kBlack},
      {21, 2, glyph_range(kGridMiddle, 2, 78), kDarkGrey, kBlack},
      {22, 0, "\u2514", kDarkGrey, kBlack},
      {22, 1, glyph_range(kGridBottom, 1, 79), kBlue, kBlack},
      {24, 0, std::string(80, ' '), kLightGrey, kBlack},
  };
  spans.insert(spans.end(), more.begin(), more.end());
  return spans;
}

// The picture of a run that ends at the missing message base; its last row is the footer's, 24.
std::vector<Span> missing_base_spans() {
  std::vector<Span> spans = frame_spans();
  spans.push_back({0, 0, kTitleLine, kWhite, kRed});
  spans.push_back({3, 0, "  TSTHOST.DMS not found!", kLightGrey, kBlack});
  spans.push_back({3, 24, glyph_range(kGridMiddle, 24, 56), kBlue, kBlack});
  spans.push_back({8, 16, std::string(48, ' '), kWhite, kCyan});
  return spans;
}

// The spans `rows` rows higher up, as a terminal shows them once it has scrolled that far.
std::vector<Span> scrolled_up(const std::vector<Span>& spans, int rows) {
  std::vector<Span> shown;
  for (Span span : spans) {
    if (span.row < rows) continue;
    span.row -= rows;
    shown.push_back(span);
  }
  return shown;
}

// What a run writes after a picture whose last row is 24 on a terminal of `size` (its `picture`
// spans): each of `lines` starts at column 1 of a row of its own, the first below the picture,
// or after a line end where the picture fills the terminal, and takes as many whole rows as it
// needs, blank past its end; the terminal scrolls as far as the lines need, and the picture above
// them stays cell for cell as it was. The cursor ends at column 1 of the row after them.
void expect_lines_below_picture(const Pane& pane, PaneSize size, const std::vector<Span>& picture,
                                const std::vector<std::string>& lines) {
  ASSERT_EQ(pane.rows.size(), static_cast<std::size_t>(size.rows));
  const int first_row = std::min(25, size.rows + 1);  // 1-based, before the terminal scrolls
  int rows_taken = 0;
  for (const std::string& line : lines) {
    rows_taken += std::max<int>(1, (glyphs_of(line).size() + size.columns - 1) / size.columns);
  }
  const int scrolled = std::max(0, first_row + rows_taken - size.rows);
  int row = first_row - 1 - scrolled;  // 0-based, in the pane
  for (const std::string& line : lines) {
    const std::vector<std::string> glyphs = glyphs_of(line);
    for (std::size_t from = 0; from == 0 || from < glyphs.size(); from += size.columns) {
      std::string expected;
      for (std::size_t i = from; i < from + size.columns; ++i) {
        expected += i < glyphs.size() ? glyphs[i] : " ";
      }
      // A row the terminal scrolled in holds no cells past the last written: blank.
      std::string shown = pane.text(row, 0, size.columns);
      shown.append(size.columns - glyphs_of(shown).size(), ' ');
      EXPECT_EQ(shown, expected) << "row " << row;
      ++row;
    }
  }
  EXPECT_EQ(pane.cursor_column, 1);
  EXPECT_EQ(pane.cursor_row, row + 1);
  // The blank rows below the picture's are where the lines go.
  std::vector<Span> above;
  for (const Span& span : clipped(picture, size)) {
    if (span.row < first_row - 1) above.push_back(span);
  }
  expect_spans(pane, scrolled_up(above, scrolled));
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }

  // Runs luvic in tmux and reads back the pane once it has ended.
  Pane run(const std::vector<std::string>& arguments = {}, const std::string& term = "xterm",
           const Environment& environment = {}, PaneSize size = {}) {
    TmuxSession session(dir_, arguments, term, environment, size);
    EXPECT_TRUE(session.wait_until_ended()) << "luvic did not end";
    EXPECT_EQ(session.exit_status(), 0);
    return session.capture();
  }

  Environment frozen_clock(const char* when) {
    std::optional<Environment> faked = faketime_environment(when);
    return faked.value_or(Environment{});
  }

  // After the picture of a failed run, on the row where the prompt would have gone: which file
  // and why, in the system's words; the prompt goes on the row below it.
  void expect_reason_line(const Pane& pane, int row, const std::string& file,
                          const std::string& why) {
    EXPECT_EQ(pane.text(row), padded("luvic: " + (dir_ / file).string() + ": " + why))
        << "row " << row;
    EXPECT_EQ(pane.cursor_column, 1);
    EXPECT_EQ(pane.cursor_row, row + 2);
  }

  static std::string padded(std::string text) {
    text.resize(std::max<std::size_t>(text.size(), 80), ' ');
    return text;
  }

  ScratchDirectory dir_ = ScratchDirectory::with_examples();
};

constexpr const char* kFriday = "2027-03-05 09:05:03";
const std::string kTagline = "Only this tagline";

class PaintedTerminal : public Terminal, public testing::WithParamInterface<const char*> {};

TEST_P(PaintedTerminal, NormalRunPaintsTheWholeInformationScreen) {
  if (!faketime_environment(kFriday)) GTEST_SKIP() << "libfaketime is not installed";
  dir_.write("TAGLINES.TXT", kTagline + "\r\n");
  Pane pane = run({}, GetParam(), frozen_clock(kFriday));
  expect_spans(pane, completed_spans(" Friday, 5 March 2027", "09:05:03", kTagline + "..."));
  EXPECT_EQ(pane.text(19, 1 + static_cast<int>(kTagline.size()) + 3, 1), " ");
  EXPECT_EQ(pane.text(19, 78, 1), "\u2502");
  // The shell's prompt goes below the picture, not over its footer.
  EXPECT_EQ(pane.cursor_column, 1);
  EXPECT_EQ(pane.cursor_row, 25);
  EXPECT_TRUE(dir_.exists("TSTLUVIC.TXT"));
}

INSTANTIATE_TEST_SUITE_P(TermValues, PaintedTerminal, testing::Values("xterm", "screen"));

std::string size_name(const testing::TestParamInfo<PaneSize>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

// A terminal shorter or narrower than the picture shows its first rows and columns; the picture
// never scrolls, so the title bar with the date, time and version stays in view, and the prompt
// goes to the terminal's last row.
class SmallTerminal : public Terminal, public testing::WithParamInterface<PaneSize> {};

TEST_P(SmallTerminal, KeepsThePictureInPlace) {
  if (!faketime_environment(kFriday)) GTEST_SKIP() << "libfaketime is not installed";
  dir_.write("TAGLINES.TXT", kTagline + "\r\n");
  const PaneSize size = GetParam();
  Pane pane = run({}, "xterm", frozen_clock(kFriday), size);
  ASSERT_EQ(pane.rows.size(), static_cast<std::size_t>(size.rows));
  expect_spans(
      pane, clipped(completed_spans(" Friday, 5 March 2027", "09:05:03", kTagline + "..."), size));
  EXPECT_EQ(pane.cursor_column, 1);
  EXPECT_EQ(pane.cursor_row, size.rows);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal, testing::Values(PaneSize{80, 24}, PaneSize{60, 20}),
                         size_name);

// What a run writes to the terminal after its picture never mixes with it, on terminals of every
// size: a full one, one row short (the picture fills it), much shorter, and narrow as well.
class BelowThePicture : public Terminal, public testing::WithParamInterface<PaneSize> {};

// Before, a short terminal's footer row took the reason line, and the footer's end stayed after
// it: "...No such file or directoryail for TSTHOST".
TEST_P(BelowThePicture, ReasonLineStandsOnRowsOfItsOwn) {
  dir_.remove("TSTHOST.DMS");
  const PaneSize size = GetParam();
  Pane pane = run({}, "xterm", {}, size);
  expect_lines_below_picture(
      pane, size, missing_base_spans(),
      {"luvic: " + (dir_ / "TSTHOST.DMS").string() + ": No such file or directory"});
}

// -o: writes the text to standard output, here the terminal: after the picture's last paint,
// below it, instead of first and then painted over.
TEST_P(BelowThePicture, StandardOutputFollowsThePicture) {
  if (!faketime_environment(kFriday)) GTEST_SKIP() << "libfaketime is not installed";
  dir_.write("TAGLINES.TXT", kTagline + "\r\n");
  dir_.write("LUVIC.TXT", "first line\r\n$A active\r\n");
  const PaneSize size = GetParam();
  Pane pane = run({"-o:"}, "xterm", frozen_clock(kFriday), size);
  std::vector<Span> picture =
      completed_spans(" Friday, 5 March 2027", "09:05:03", kTagline + "...");
  for (Span& span : picture) {
    if (span.row == 13 && span.column == 16) span.text = "Outputfile :";
  }
  expect_lines_below_picture(pane, size, picture, {"first line", "8 active"});
  EXPECT_FALSE(dir_.exists("TSTLUVIC.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BelowThePicture,
                         testing::Values(PaneSize{80, 25}, PaneSize{80, 24}, PaneSize{80, 17},
                                         PaneSize{40, 10}),
                         size_name);

TEST_F(Terminal, NewYearsDayShowsThePickedTaglineWhileTheFileGetsTheGreeting) {
  if (!faketime_environment(kFriday)) GTEST_SKIP() << "libfaketime is not installed";
  dir_.write("TAGLINES.TXT", kTagline + "\r\n");
  dir_.write("LUVIC.TXT", "$S\r\n");
  Pane pane = run({}, "xterm", frozen_clock("2027-01-01 00:00:01"));
  expect_spans(pane, completed_spans(" Friday, 1 January 2027", "00:00:01", kTagline + "..."));
  EXPECT_EQ(dir_.read("TSTLUVIC.TXT"), "  \xF8 \xF9 ZiZo-zE \xF9 . ..Happy New Year!!!....\r\n");
}

// Escape and bell bytes in a tagline are cells like any other: they show as their glyphs.
TEST_F(Terminal, ControlBytesInATaglineCannotMoveTheCursorOrChangeColours) {
  if (!faketime_environment(kFriday)) GTEST_SKIP() << "libfaketime is not installed";
  dir_.write("TAGLINES.TXT", "\x1b[2J\x1b[31m\x07\x03\x1b[H\r\n");
  Pane pane = run({}, "xterm", frozen_clock(kFriday));
  expect_spans(pane, completed_spans(" Friday, 5 March 2027", "09:05:03",
                                     "\u2190[2J\u2190[31m\u2022\u2665\u2190[H..."));
  EXPECT_EQ(pane.cursor_column, 1);
  EXPECT_EQ(pane.cursor_row, 25);
}

TEST_F(Terminal, UsageTextFollowsTheHeaderLines) {
  Pane pane = run({"?"});
  const std::vector<std::string> usage = {
      "",
      "  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]",
      "         Default:  LUVIC.TXT      TSTLUVIC.TXT",
      "",
      " Variables which could be used in Inputfile are:",
      " " + std::string(62, '-'),
      " $S = Tagline.                                    $M = Month.",
      " $P = Call(s) which have personal mail.           $J = Year.",
      " $A = Number of active messages.                  $T = Time.",
      " $D = Date.                                       $d = Weekday.",
      " " + std::string(62, '-'),
      "",
  };
  const int colours[] = {kLightGrey, kLightGrey, kLightGrey, kLightGrey, kLightCyan, kLightGrey,
                         kWhite,     kWhite,     kWhite,     kWhite,     kLightGrey, kLightGrey};
  std::vector<Span> spans = {
      {0, 0, kTitleLine, kWhite, kRed},
      {0, 79, " ", kLightGrey, kBlack},
      {1, 0, std::string(80, ' '), kLightGrey, kBlack},
      {2, 0, std::string(kBannerText), kRed, kBlack},
  };
  for (int i = 0; i < 12; ++i) {
    if (!usage[i].empty()) spans.push_back({3 + i, 0, usage[i], colours[i], kBlack});
  }
  spans.push_back({15, 0, std::string(80, ' '), kLightGrey, kBlack});
  expect_spans(pane, spans);
  EXPECT_EQ(pane.cursor_column, 1);
  EXPECT_EQ(pane.cursor_row, 15);
  EXPECT_FALSE(dir_.exists("TSTLUVIC.TXT"));
}

TEST_F(Terminal, MissingConfigurationLeavesItsMessageOnABlackScreen) {
  dir_.remove("LUVIC.CFG");
  Pane pane = run();
  expect_spans(pane, {
                         {0, 0, std::string(80, ' '), kBlack, kBlack},
                         {1, 0, std::string(kBannerText), kLightGrey, kBlack},
                         {2, 0, "  LUVIC.CFG not found!", kLightGrey, kBlack},
                         {12, 0, std::string(80, ' '), kBlack, kBlack},
                         {24, 0, std::string(80, ' '), kBlack, kBlack},
                     });
  expect_reason_line(pane, 3, "LUVIC.CFG", "No such file or directory");
}

TEST_F(Terminal, MissingHostLeavesItsMessageOnABlackScreen) {
  dir_.remove("TSTHOST.EXE");
  Pane pane = run({"?"});
  expect_spans(pane, {
                         {1, 0, std::string(kBannerText), kLightGrey, kBlack},
                         {2, 0, "  Requires TSTHOST...", kLightGrey, kBlack},
                     });
  expect_reason_line(pane, 3, "TSTHOST.EXE", "No such file or directory");
}

// A terminal of 26 rows has room below the picture for the reason line and the prompt.
TEST_F(Terminal, MissingMessageBaseWritesOverTheGrid) {
  dir_.remove("TSTHOST.DMS");
  Pane pane = run({}, "xterm", {}, {80, 26});
  expect_spans(pane, missing_base_spans());
  expect_reason_line(pane, 24, "TSTHOST.DMS", "No such file or directory");
}

TEST_F(Terminal, MissingTemplateShowsNotFoundInTheInfoWindow) {
  dir_.remove("LUVIC.TXT");
  Pane pane = run({}, "xterm", {}, {80, 26});
  std::vector<Span> spans = frame_spans();
  spans.push_back({12, 38, std::string(4, ' '), kWhite, kCyan});
  spans.push_back({12, 42, "NOT found!!!", kBlack, kCyan});
  expect_spans(pane, spans);
  expect_reason_line(pane, 24, "LUVIC.TXT", "No such file or directory");
  EXPECT_FALSE(dir_.exists("TSTLUVIC.TXT"));
}

// The message is written at row 24 and its second line end scrolls the whole screen up.
TEST_F(Terminal, OutputThatCannotBeReplacedShowsTheIoErrorAndScrolls) {
  dir_.write("TSTLUVIC.TXT", "kept\r\n");
  chmod((dir_ / "TSTLUVIC.TXT").c_str(), 0444);
  Pane pane = run();
  expect_spans(pane, {
                         {0, 0, kGridTop, kBlue, kBlack},
                         {5, 14, "\u2554", kWhite, kCyan},
                         {21, 0, "\u2514", kDarkGrey, kBlack},
                         {22, 0, std::string(kIoError), kLightGrey, kBlack},
                         {22, 16, glyph_range(kFooter, 16, 64), kWhite, kBlue},
                         {24, 0, std::string(80, ' '), kLightGrey, kBlack},
                     });
  expect_reason_line(pane, 23, "TSTLUVIC.TXT", "The file is read-only");
  EXPECT_EQ(dir_.read("TSTLUVIC.TXT"), "kept\r\n");
}

// The screen is painted before the run waits for a template typed at the terminal.
TEST_F(Terminal, TemplateTypedAtTheTerminalIsAwaitedWithTheScreenShown) {
  TmuxSession session(dir_, {"-i:"}, "xterm");
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    shown = session.capture().text(12, 16, 13) == "Inputfile  : ";
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(shown) << "the screen was not painted while the template was awaited";
  EXPECT_EQ(session.exit_status(), -1) << "the run ended without waiting";
  // The line is sent without its line end, then the input is ended.
  session.send_keys({"-l", "Typed $A"});
  session.send_keys({"C-d"});
  session.send_keys({"C-d"});
  ASSERT_TRUE(session.wait_until_ended());
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_EQ(dir_.read("TSTLUVIC.TXT"), "Typed 8\r\n");
}

// Without a usable TERM nothing is painted: a normal run leaves the terminal as it was, and an
// early end's message comes as plain lines on standard error, here the terminal.
class UnpaintedTerminal : public Terminal, public testing::WithParamInterface<const char*> {};

TEST_P(UnpaintedTerminal, NormalRunWritesNothingThere) {
  Pane pane = run({}, GetParam());
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(pane.text(row).find_first_not_of(' '), std::string::npos) << pane.text(row);
  }
  EXPECT_TRUE(dir_.exists("TSTLUVIC.TXT"));
}

TEST_P(UnpaintedTerminal, EarlyEndShowsItsPlainLines) {
  dir_.remove("LUVIC.CFG");
  Pane pane = run({}, GetParam());
  EXPECT_EQ(pane.text(0).find_first_not_of(' '), std::string::npos) << pane.text(0);
  EXPECT_EQ(pane.text(1, 0, 50), kBannerText);
  EXPECT_EQ(pane.text(2, 0, 22), "  LUVIC.CFG not found!");
  EXPECT_EQ(pane.text(4).rfind("luvic: ", 0), 0u) << "which file, and why: " << pane.text(4);
  EXPECT_EQ(pane.cursor_row, 6);
}

INSTANTIATE_TEST_SUITE_P(TermValues, UnpaintedTerminal, testing::Values("dumb", ""),
                         [](const auto& info) {
                           return std::string(*info.param ? info.param : "empty");
                         });

TEST(PaneParsing, DecodesGlyphsAndColours) {
  Pane pane = parse_pane("\x1b[93m\x1b[41mA\u2500\x1b[0mB\x1b[38;5;12;48;5;3mC\n");
  ASSERT_EQ(pane.rows.size(), 1u);
  ASSERT_EQ(pane.rows[0].size(), 4u);
  EXPECT_EQ(pane.text(0), "A\u2500BC");
  EXPECT_EQ(pane.rows[0][1].foreground, kYellow);
  EXPECT_EQ(pane.rows[0][1].background, kRed);
  EXPECT_EQ(pane.rows[0][2].foreground, kDefaultColour);
  EXPECT_EQ(pane.rows[0][3].foreground, 9);
  EXPECT_EQ(pane.rows[0][3].background, 6);
}

}  // namespace
}  // namespace luvic::e2e
