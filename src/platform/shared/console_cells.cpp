// console_cells: code page 437 glyphs in UTF-16, attributes without blink, clipped.
#include "platform/shared/console_cells.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/shared/cp437.hpp"

namespace luvic {

namespace {

constexpr std::uint8_t kBlink = 0x80;

}  // namespace

std::vector<ConsoleCell> console_cells(std::span<const std::uint8_t> cells, int columns, int rows) {
  columns = std::clamp(columns, 0, kConsoleCellColumns);
  rows = std::clamp(rows, 0, kConsoleCellRows);
  std::vector<ConsoleCell> out;
  out.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t at = 2 * (static_cast<std::size_t>(row) * kConsoleCellColumns +
                                  static_cast<std::size_t>(column));
      if (at + 1 >= cells.size()) {
        out.push_back({});  // a screen given short: blank
        continue;
      }
      out.push_back({static_cast<char16_t>(cp437_glyph_code(cells[at])),
                     static_cast<std::uint16_t>(cells[at + 1] & ~kBlink)});
    }
  }
  return out;
}

}  // namespace luvic
