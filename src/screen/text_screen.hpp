// TextScreen: the colour text screen as data, and its direct writes clear_video and put_text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.hpp"

namespace luvic {

// Bits 0-3 foreground (0-15), bits 4-6 background (0-7), bit 7 blink; PC colour numbers.
using TextAttribute = std::uint8_t;

struct ScreenCell {
  std::uint8_t character = 0;
  TextAttribute attribute = 0;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kVisibleCells = kScreenColumns * kScreenRows;
inline constexpr std::size_t kScreenCells = 4000;

// The cells in row order, 80 to a row; the first 2000 are the visible 80x25 screen. Cells are
// addressed linearly, so a run of cells past column 79 goes on at column 0 of the next row.
// Writes past the last cell are dropped.
struct TextScreen {
  std::array<ScreenCell, kScreenCells> cells{};

  static constexpr std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row) * kScreenColumns + static_cast<std::size_t>(column);
  }
  const ScreenCell& at(int column, int row) const { return cells[index(column, row)]; }
  void set(std::size_t index, ScreenCell cell) {
    if (index < kScreenCells) cells[index] = cell;
  }
  void set_attribute(std::size_t index, TextAttribute attribute) {
    if (index < kScreenCells) cells[index].attribute = attribute;
  }
};

// Every one of the 4000 cells becomes character 0 in attribute 0 (black on black).
void clear_video(TextScreen& screen);

// Writes `text` in `attribute` from 0-based (column, row) on, running on linearly past column 79.
void put_text(TextScreen& screen, int column, int row, const ShortText& text,
              TextAttribute attribute);

}  // namespace luvic
