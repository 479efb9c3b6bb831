// decide_screen_mode: paint only on a terminal whose TERM understands escape sequences.
#include "screen/screen_mode.hpp"

namespace luvic {

ScreenMode decide_screen_mode(bool terminal_present, Terminal::Type type) {
  if (!terminal_present || !type.set || type.name.empty() || type.name == "dumb") {
    return ScreenMode::plain;
  }
  return ScreenMode::painted;
}

}  // namespace luvic
