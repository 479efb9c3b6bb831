// The screen a whole run leaves, for the normal end and for each early end, cell by cell.
#include "unit/screen/finished_screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screen/screen_texts.hpp"
#include "support/case_name.hpp"
#include "unit/screen/run_fixture.hpp"
#include "unit/screen/screen_diff.hpp"

namespace luvic {
namespace {

using layout::kNormal;

// Runs the whole program on fake devices and checks what it leaves behind: the screen, the cursor,
// the colours, the speaker events and the output file. Each table case first changes the fakes,
// for instance by removing a file, then runs with its arguments and compares with a screen put
// together from the layout helpers. The single tests after the table look at what a final screen
// cannot show: the order of painting and waiting, the plain lines written without a terminal, and
// the cells handed to a cell console.
ExpectedScreen message_on_black(std::string_view message) {
  return ExpectedScreen().text(0, 1, kBanner, kNormal).text(0, 2, message, kNormal);
}

// Pads the left part to 50 characters so that the right part starts at column 50. A left part
// longer than that would be cut; the longest used here has 39.
std::string two_columns(std::string_view left, std::string_view right) {
  std::string line(left);
  line.resize(50, ' ');
  return line + std::string(right);
}

ExpectedScreen usage_screen() {
  const std::string rule = " " + std::string(62, '-');
  ExpectedScreen screen = layout::header_screen();
  screen.text(0, 4, "  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]", kNormal);
  screen.text(0, 5, "         Default:  LUVIC.TXT      TSTLUVIC.TXT", kNormal);
  screen.text(0, 7, " Variables which could be used in Inputfile are:", 11);
  screen.text(0, 8, rule, 7);
  // The padding between the two columns is part of the text, so those blanks are expected in
  // attribute 15, not in the 7 of the cleared screen.
  screen.text(0, 9, two_columns(" $S = Tagline.", "$M = Month."), 15);
  screen.text(0, 10, two_columns(" $P = Call(s) which have personal mail.", "$J = Year."), 15);
  screen.text(0, 11, two_columns(" $A = Number of active messages.", "$T = Time."), 15);
  screen.text(0, 12, two_columns(" $D = Date.", "$d = Weekday."), 15);
  screen.text(0, 13, rule, 7);
  return screen;
}

struct EndingCase {
  const char* name;
  friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
  // Called before the run. A plain function pointer is enough because the lambdas in the table
  // capture nothing.
  void (*prepare)(FakePlatform&);
  std::vector<std::string_view> arguments;
  ExpectedScreen (*expected)();
  // 1-based, column before row, unlike the 0-based positions given to the expected screen.
  CursorPosition cursor;
  // The output file as the run leaves it; none when it was never written.
  const char* output = nullptr;
  bool tone = false;
};

// RunFixture is itself a test fixture, also used directly by TEST_F below, so the parameter
// interface is mixed in separately.
class RunEnding : public RunFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RunEnding, LeavesItsScreenAndCursorInTheNormalColours) {
  const EndingCase& c = GetParam();
  c.prepare(fake_);
  ScreenAtEnd at_end = run(c.arguments);
  EXPECT_TRUE(same_screen(c.expected().screen(), at_end.screen));
  EXPECT_EQ(at_end.cursor, c.cursor);
  EXPECT_EQ(at_end.normal_attribute, kNormal);
  EXPECT_EQ(at_end.current_attribute, kNormal);
  // Stays empty for cases without a tone, so the comparison also demands that those runs are
  // silent.
  std::vector<std::string> tone;
  if (c.tone) tone = {"tone 800", "wait 500", "silence"};
  EXPECT_EQ(fake_.speaker.events, tone);
  // The optional tells a file that was never created from an empty one.
  std::optional<std::string> output = fake_.files.file("TSTLUVIC.TXT");
  if (c.output) {
    EXPECT_EQ(output, c.output);
  } else {
    EXPECT_FALSE(output.has_value());
  }
}

// Used with and without "?" and expecting the same message both times, which pins the order: the
// configuration is checked before the usage text is considered. The host check is pinned the same
// way.
void remove_configuration(FakePlatform& fake) { fake.files.remove("LUVIC.CFG"); }
void remove_host(FakePlatform& fake) { fake.files.remove("TSTHOST.EXE"); }
// The expected screen stops at the header, with or without "?", so the reservation comes after the
// header and before the usage text.
void refuse_memory(FakePlatform& fake) { fake.memory.fails = true; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, RunEnding, ::testing::Values(
    EndingCase{"Normal", [](FakePlatform&) {}, {},
               [] { return layout::finished_screen(); }, {1, 24}, "Carpe diem\r\n"},
    EndingCase{"ConfigurationMissing", remove_configuration, {},
               [] { return message_on_black("  LUVIC.CFG not found!"); }, {1, 5}},
    EndingCase{"ConfigurationMissingUsageNotShown", remove_configuration, {"?"},
               [] { return message_on_black("  LUVIC.CFG not found!"); }, {1, 5}},
    EndingCase{"HostMissing", remove_host, {},
               [] { return message_on_black("  Requires TSTHOST..."); }, {1, 5}},
    EndingCase{"HostMissingUsageNotShown", remove_host, {"?"},
               [] { return message_on_black("  Requires TSTHOST..."); }, {1, 5}},
    EndingCase{"SaveAreaRefused", refuse_memory, {},
               [] { return layout::header_screen(); }, {1, 4}},
    EndingCase{"SaveAreaRefusedUsageNotShown", refuse_memory, {"?"},
               [] { return layout::header_screen(); }, {1, 4}},
    EndingCase{"UsageAsked", [](FakePlatform&) {}, {"/?"}, usage_screen, {1, 16}},
    EndingCase{"MessageBaseMissing", [](FakePlatform& f) { f.files.remove("TSTHOST.DMS"); }, {},
               [] {
                 // By this point the grid, the footer and the info window are drawn, so the
                 // message overwrites the grid on row 3, above the window's top edge on row 6.
                 return layout::info_frame_screen("LUVIC.TXT", "TSTLUVIC.TXT")
                     .text(0, 3, "  TSTHOST.DMS not found!", kNormal);
               }, {1, 6}},
    EndingCase{"TemplateMissing", [](FakePlatform& f) { f.files.remove("LUVIC.TXT"); }, {},
               [] { return layout::finished_screen().text(42, 12, "NOT found!!!", 48); },
               {1, 24}, nullptr, true},
    EndingCase{"TemplateGoneAtSecondOpen",
               [](FakePlatform& f) { f.files.fail(FakeOperation::open, "LUVIC.TXT", 2); },
               {}, [] { return layout::finished_screen(); }, {1, 24}},
    EndingCase{"OutputCannotBeCreatedScrollsTheScreen",
               [](FakePlatform& f) {
                 // With old content in place, the case can also check that a failed creation
                 // leaves the file as it was.
                 f.files.add_file("TSTLUVIC.TXT", "old");
                 f.files.make_read_only("TSTLUVIC.TXT");
               }, {},
               [] {
                 // The message is placed on row 23 first and the scroll then lifts it to row 22.
                 // The title bar leaves the screen, and the cursor ends on the blank bottom row.
                 return layout::finished_screen().text(0, 23, "\xFE  I/O error!...", kNormal)
                     .scroll_up(kNormal);
               }, {1, 25}, "old"}),
    test_support::CaseName());
// clang-format on

TEST_F(RunFixture, TemplateMissingIsShownBeforeTheToneWaits) {
  // Records how much the terminal had been given when the tone began its wait.
  struct WaitWatcher final : Speaker {
    explicit WaitWatcher(FakeTerminal& terminal) : terminal_(terminal) {}
    void start_tone(unsigned) override {}
    void stop_tone() override {}
    // Takes a copy, since the terminal's text goes on growing with the paint at the end of the
    // run.
    void wait_ms(unsigned) override { painted_at_wait = terminal_.written; }
    FakeTerminal& terminal_;
    std::string painted_at_wait;
  };
  fake_.files.remove("LUVIC.TXT");
  fake_.terminal.is_present = true;
  WaitWatcher speaker(fake_.terminal);
  // The watcher stands in for the fixture's speaker; the other devices stay the fixture's own.
  run_on({fake_.files, fake_.clock, fake_.random, speaker, fake_.terminal, fake_.errors,
          fake_.memory});
  EXPECT_NE(speaker.painted_at_wait.find("NOT found!!!"), std::string::npos);
  EXPECT_EQ(fake_.terminal.paints.size(), 2u);  // before the wait, and at the end
  EXPECT_EQ(fake_.errors.written, "luvic: LUVIC.TXT: No such file or directory\n")
      << "the reason line, after the picture";
}

TEST_F(RunFixture, TemplateMissingWithoutTerminalIsAPlainLine) {
  fake_.files.remove("LUVIC.TXT");
  run();
  // Without a terminal no picture can show the message, so it is written as a line of its own,
  // ahead of the reason line. The tone sounds all the same.
  EXPECT_EQ(fake_.errors.written,
            "Inputfile  : LUVIC.TXT NOT found!!!\nluvic: LUVIC.TXT: No such file or directory\n");
  EXPECT_EQ(fake_.terminal.written, "");
  EXPECT_EQ(fake_.speaker.events, (std::vector<std::string>{"tone 800", "wait 500", "silence"}));
}

TEST(ScreenTexts, BannerAndFooterCarryTheMakersNotice) {
  EXPECT_EQ(kBanner.size(), 50u);
  EXPECT_EQ(kBanner.substr(0, 17), "\xFE LUVIC V4.02    ");
  // Exactly one screen row: a longer footer would run on into the row below.
  EXPECT_EQ(kFooter.size(), 80u);
  for (std::string_view text : {kBanner, kFooter}) {
    EXPECT_NE(text.find("2026"), std::string_view::npos) << text;
    EXPECT_NE(text.find("the luvic authors"), std::string_view::npos) << text;
  }
}

}  // namespace
}  // namespace luvic

namespace luvic {
namespace {

// On a console of cells the run starts where the console's cursor stands, in the colour under it
// without blink (the messages before the header show it), and the console is shown the very cells
// the run ends with, its cursor below them and the reason line there.
TEST_F(RunFixture, CellConsoleStartsAtItsCursorInItsColourAndIsShownTheFinalCells) {
  fake_.terminal.has_cell_console = true;
  fake_.terminal.cells.at_start = {5, 10, 0x9E};  // blinking yellow on blue
  fake_.files.remove("LUVIC.CFG");
  const ScreenAtEnd at_end = run();
  EXPECT_EQ(fake_.terminal.cells.starts, 1);
  // Bit 7 is blink and is dropped: 0x9E without 0x80 is 0x1E.
  EXPECT_EQ(at_end.normal_attribute, 0x1E);
  // The banner starts at column 0 of row 10 although the cursor stood further right, and the
  // message follows on row 11. In the ordinary case they are on rows 1 and 2.
  EXPECT_EQ(at_end.screen.at(0, 10).character, static_cast<std::uint8_t>(kBanner[0]));
  EXPECT_EQ(at_end.screen.at(0, 10).attribute, 0x1E);
  EXPECT_EQ(at_end.screen.at(2, 11).character, 'L') << "LUVIC.CFG not found!";
  // Has to stop the test here, because back() on an empty container is undefined.
  ASSERT_FALSE(fake_.terminal.cells.shown.empty());
  const FakeCellConsole::Shown& last = fake_.terminal.cells.shown.back();
  for (std::size_t i = 0; i < kVisibleCells; ++i) {
    // The console gets two bytes for each cell, the character and then its attribute. Stopping at
    // the first difference avoids thousands of reports for one shifted cell.
    ASSERT_EQ(last.cells[2 * i], at_end.screen.cells[i].character) << "cell " << i;
    ASSERT_EQ(last.cells[2 * i + 1], at_end.screen.cells[i].attribute) << "cell " << i;
  }
  EXPECT_EQ(last.column, 1);
  EXPECT_EQ(last.row, 25) << "the cleared screen's black is not the console's blue: all shown";
  EXPECT_EQ(fake_.terminal.written, "");
  EXPECT_EQ(fake_.errors.written, "luvic: LUVIC.CFG: No such file or directory\n");
}

}  // namespace
}  // namespace luvic
