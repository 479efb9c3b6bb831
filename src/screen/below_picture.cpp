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

}  // namespace

ShownPart shown_part(TerminalSize size) {
  return {visible(size.rows, kScreenRows), visible(size.columns, kScreenColumns)};
}

CursorPosition below_picture(const TextScreen& screen, TerminalSize size, TextAttribute normal) {
  const ShownPart shown = shown_part(size);
  const int terminal_rows = size.rows > 0 ? size.rows : kScreenRows;
  return {1,
          std::min(last_shown_row(screen, shown.rows, shown.columns, normal) + 1, terminal_rows)};
}

}  // namespace luvic
