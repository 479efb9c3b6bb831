// console_cells: the screen's cells as a console of cells holds them (the Windows console).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace luvic {

// One cell as the Windows console's CHAR_INFO lays it out: the UTF-16 glyph, then the attribute
// bits, whose low byte is the PC text attribute.
struct ConsoleCell {
  char16_t character = u' ';
  std::uint16_t attributes = 0;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

inline constexpr int kConsoleCellColumns = 80;
inline constexpr int kConsoleCellRows = 25;

// The first `columns` by `rows` (each clipped to 0..80 and 0..25) of the 80x25 `cells`
// (character byte, attribute byte, row after row), row after row: each character as the glyph a
// PC showed for it, each attribute with its blink bit (bit 7) cleared, since the console would
// show that bit as a bright background instead.
std::vector<ConsoleCell> console_cells(std::span<const std::uint8_t> cells, int columns, int rows);

}  // namespace luvic
