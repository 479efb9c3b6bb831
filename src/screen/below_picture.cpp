// below_picture: the last row a run shows anything on, and the row after it.
#include "screen/below_picture.hpp"

#include <algorithm>

namespace luvic {

namespace {

// A cell that shows nothing but the normal background: a blank glyph (0, 32 or 255) on it.
bool blank_in(const ScreenCell& cell, TextAttribute normal) {
  const bool blank_glyph = cell.character == 0 || cell.character == ' ' || cell.character == 255;
  return blank_glyph && ((cell.attribute ^ normal) & 0x70) == 0;
}

// 1-based: the last of the first `rows` rows holding anything but blanks, or 0.
int last_shown_row(const TextScreen& screen, int rows, int columns, TextAttribute normal) {
  for (int row = rows; row >= 1; --row) {
    for (int column = 0; column < columns; ++column) {
      if (!blank_in(screen.at(column, row - 1), normal)) return row;
    }
  }
  return 0;
}

int visible(int terminal_extent, int screen_extent) {
  return terminal_extent > 0 ? std::min(terminal_extent, screen_extent) : screen_extent;
}

int terminal_rows(TerminalSize size) { return size.rows > 0 ? size.rows : kScreenRows; }

// 1-based: the row after the last shown row holding anything; past the terminal's last row where
// the picture fills it.
int row_after_picture(const TextScreen& screen, TerminalSize size, TextAttribute normal) {
  const ShownPart shown = shown_part(size);
  return last_shown_row(screen, shown.rows, shown.columns, normal) + 1;
}

}  // namespace

ShownPart shown_part(TerminalSize size) {
  return {visible(size.rows, kScreenRows), visible(size.columns, kScreenColumns)};
}

CursorPosition below_picture(const TextScreen& screen, TerminalSize size, TextAttribute normal) {
  return {1, std::min(row_after_picture(screen, size, normal), terminal_rows(size))};
}

bool fills_terminal(const TextScreen& screen, TerminalSize size, TextAttribute normal) {
  return row_after_picture(screen, size, normal) > terminal_rows(size);
}

}  // namespace luvic
