// Whether a run paints its screen on a terminal or writes plain lines instead.
#pragma once

#include "platform/interfaces/terminal.hpp"

namespace luvic {

enum class ScreenMode {
  painted,  // a controlling terminal that understands escape sequences
  plain,    // no terminal, or TERM unset, empty or "dumb": no escape sequence anywhere
  cells,    // a console of cells (the Windows console): the cells written as they are
};

// A console of cells is always shown as cells, whatever TERM says; otherwise a terminal is
// painted unless its type cannot take escape sequences.
ScreenMode decide_screen_mode(bool terminal_present, Terminal::Type type,
                              bool cell_console = false);

}  // namespace luvic
