// decide_screen_mode: cells on a console of cells, painting only on a terminal whose type
// understands escape sequences.
#include "screen/screen_mode.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace luvic {
namespace {

// The cases fill this aggregate by position, so the order of the fields matters. `cell_console`
// stands last with a default so that cases without such a console can leave it out.
struct ModeCase {
  const char* name;
  // GoogleTest finds this friend through its argument's type and prints the case name in place of
  // the raw bytes.
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
  bool terminal_present;
  Terminal::Type type;
  ScreenMode mode;
  bool cell_console = false;
};

class DecideScreenMode : public ::testing::TestWithParam<ModeCase> {};

// The cell console outranks the terminal type: "dumb" alone gives plain, but "dumb" with a cell
// console gives cells.
TEST_P(DecideScreenMode, Decides) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(decide_screen_mode(c.terminal_present, c.type, c.cell_console), c.mode);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DecideScreenMode, ::testing::Values(
    ModeCase{"NoTerminal", false, {true, "xterm"}, ScreenMode::plain},
    ModeCase{"TermUnset", true, {false, ""}, ScreenMode::plain},
    ModeCase{"TermEmpty", true, {true, ""}, ScreenMode::plain},
    ModeCase{"TermDumb", true, {true, "dumb"}, ScreenMode::plain},
    ModeCase{"Xterm", true, {true, "xterm"}, ScreenMode::painted},
    ModeCase{"LinuxConsole", true, {true, "linux"}, ScreenMode::painted},
    ModeCase{"CellConsoleWithoutTerm", true, {false, ""}, ScreenMode::cells, true},
    ModeCase{"CellConsoleWithDumbTerm", true, {true, "dumb"}, ScreenMode::cells, true}),
    test_support::CaseName());
// clang-format on

}  // namespace
}  // namespace luvic
