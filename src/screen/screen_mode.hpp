// Whether a run paints its screen on a terminal or writes plain lines instead.
#pragma once

#include "platform/terminal.hpp"

namespace luvic {

enum class ScreenMode {
  painted,  // a controlling terminal that understands escape sequences
  plain,    // no terminal, or TERM unset, empty or "dumb": no escape sequence anywhere
};

ScreenMode decide_screen_mode(bool terminal_present, Terminal::Type type);

}  // namespace luvic
