// decide_screen_mode: cells on a console of cells; paint only on a terminal whose TERM understands
// escape sequences.
#include "screen/screen_mode.hpp"

namespace luvic {

ScreenMode decide_screen_mode(bool terminal_present, Terminal::Type type, bool cell_console) {
  if (cell_console) return ScreenMode::cells;
  if (!terminal_present || !type.set || type.name.empty() || type.name == "dumb") {
    return ScreenMode::plain;
  }
  return ScreenMode::painted;
}

}  // namespace luvic
