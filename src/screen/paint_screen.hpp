// The painter: the screen's cells as the bytes that show them on an ANSI terminal.
#pragma once

#include <string>
#include <string_view>

#include "platform/interfaces/terminal.hpp"
#include "screen/console.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// The SGR colour numbers for a PC attribute, matched by colour name (PC 1 is blue, ANSI 34).
int ansi_foreground(TextAttribute attribute);
int ansi_background(TextAttribute attribute);

// How a paint is shown beyond its cells.
struct PaintStyle {
  // False when the user asked for no colours: the glyphs alone, no colour escape at all.
  bool colours = true;
  // The last paint of a run: the terminal cursor goes below the picture (below_picture), so
  // that the shell's prompt does not cover it.
  bool below_picture = false;
  TextAttribute normal = 7;
};

// The bytes that show the 25 visible rows at the terminal's top-left (only what fits in `size`;
// nothing wraps), each cell as its glyph in its colours, a colour change only where the colour
// changes; then the colours reset and the terminal cursor at `cursor` (or below the picture). A
// first paint clears the terminal before. No byte of the cells reaches the terminal raw.
std::string paint_screen(const TextScreen& screen, CursorPosition cursor, TerminalSize size,
                         bool first_paint, PaintStyle style = {});

}  // namespace luvic
