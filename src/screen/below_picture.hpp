// below_picture: where a run leaves the cursor, so that what follows it never covers the picture.
#pragma once

#include "platform/interfaces/terminal.hpp"
#include "screen/console.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// The part of the picture a terminal of `size` shows: its first `size.rows` rows, at most 25, and
// its first `size.columns` columns, at most 80; an extent of 0 (not known) shows the picture's.
struct ShownPart {
  int rows = 0;
  int columns = 0;
};
ShownPart shown_part(TerminalSize size);

// Column 1 of the first row below the last of the shown rows (the first `size.rows`, at most 25;
// 0 taken as 25) holding a cell that is not blank in the background of `normal`; column 1 of the
// terminal's last row when it has no row below that one. Only the first `size.columns` columns
// count. The picture is never scrolled to make room.
CursorPosition below_picture(const TextScreen& screen, TerminalSize size, TextAttribute normal);

// Whether the picture leaves the terminal no row below it (a terminal under 25 rows, or a picture
// that reaches the last row): below_picture is then the last row, which the picture holds, and a
// line of its own must start after a line end there, which scrolls the terminal a row.
bool fills_terminal(const TextScreen& screen, TerminalSize size, TextAttribute normal);

}  // namespace luvic
