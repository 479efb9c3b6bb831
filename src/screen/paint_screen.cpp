// paint_screen: cells to ANSI bytes, with colour state kept so only changes are emitted.
#include "screen/paint_screen.hpp"

#include <algorithm>

#include "platform/shared/cp437.hpp"
#include "screen/below_picture.hpp"

namespace luvic {

namespace {

// PC colours 0-7 are black, blue, green, cyan, red, magenta, brown, light grey; ANSI orders them
// black, red, green, brown, blue, magenta, cyan, grey.
constexpr int kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int value) { out += std::to_string(value); }

void append_colours(std::string& out, TextAttribute attribute) {
  // The leading 0 resets everything first, so blink from the previous cell does not carry over.
  // Attribute 31 gives 0;97;44.
  out += "\x1b[0;";
  append_number(out, ansi_foreground(attribute));
  out += ';';
  append_number(out, ansi_background(attribute));
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

void append_move(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
}

}  // namespace

int ansi_foreground(TextAttribute attribute) {
  int colour = attribute & 0x0F;
  // Foregrounds 8 to 15 use the bright range from 90: colour 14 is 90 + 3 = 93, colour 4 is 30 + 1
  // = 31.
  return (colour < 8 ? 30 : 90) + kAnsiColourOfPc[colour & 7];
}

// The mask drops bit 7, which is blink and not part of the background.
int ansi_background(TextAttribute attribute) { return 40 + kAnsiColourOfPc[(attribute >> 4) & 7]; }

std::string paint_screen(const TextScreen& screen, CursorPosition cursor, TerminalSize size,
                         bool first_paint, PaintStyle style) {
  const auto [rows, columns] = shown_part(size);
  std::string out;
  out.reserve(static_cast<std::size_t>(rows) * columns * 4 + 512);
  if (first_paint) out += style.colours ? "\x1b[0m\x1b[H\x1b[2J" : "\x1b[H\x1b[2J";
  // No attribute equals -1, so with colours on the first cell always emits its colours.
  int colours = -1;
  for (int row = 0; row < rows; ++row) {
    // Each row is addressed explicitly, so the layout does not depend on line wrapping or
    // newlines. The colours carry over from the row before.
    append_move(out, row + 1, 1);
    for (int column = 0; column < columns; ++column) {
      const ScreenCell& cell = screen.at(column, row);
      if (style.colours && cell.attribute != colours) {
        append_colours(out, cell.attribute);
        colours = cell.attribute;
      }
      out += cp437_glyph(cell.character);
    }
  }
  if (style.colours) out += "\x1b[0m";
  if (style.below_picture) {
    const CursorPosition below = below_picture(screen, size, style.normal);
    append_move(out, below.row, below.column);
  } else {
    // Cursor positions are already 1-based, so nothing is added; a cursor outside the shown part
    // is held at its last row or column.
    append_move(out, std::min(cursor.row, rows), std::min(cursor.column, columns));
  }
  return out;
}

}  // namespace luvic
