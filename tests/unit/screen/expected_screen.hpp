// ExpectedScreen: a screen a test builds cell by cell, without the program's drawing code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "screen/text_screen.hpp"

namespace luvic {

class ExpectedScreen {
 public:
  // As clear_video leaves it: every one of the 4000 cells character 0 in attribute 0.
  ExpectedScreen() = default;
  explicit ExpectedScreen(const TextScreen& start) : screen_(start) {}

  // The characters of `text` in `attribute` from 0-based (column, row) on, running on linearly.
  ExpectedScreen& text(int column, int row, std::string_view text, TextAttribute attribute) {
    std::size_t at = TextScreen::index(column, row);
    for (char c : text) screen_.cells.at(at++) = {static_cast<std::uint8_t>(c), attribute};
    return *this;
  }
  // `count` cells of `character` in `attribute`.
  ExpectedScreen& repeat(int column, int row, int count, std::uint8_t character,
                         TextAttribute attribute) {
    std::size_t at = TextScreen::index(column, row);
    for (int i = 0; i < count; ++i) screen_.cells.at(at++) = {character, attribute};
    return *this;
  }
  // `count` cells get `attribute`; their characters stay.
  ExpectedScreen& darken(int column, int row, int count, TextAttribute attribute = 8) {
    std::size_t at = TextScreen::index(column, row);
    for (int i = 0; i < count; ++i) screen_.cells.at(at++).attribute = attribute;
    return *this;
  }
  // The 2000 visible cells all `character` in `attribute`.
  ExpectedScreen& fill_visible(std::uint8_t character, TextAttribute attribute) {
    return repeat(0, 0, kScreenColumns * kScreenRows, character, attribute);
  }
  // The visible rows move up by one; the bottom row becomes blanks in `attribute`.
  ExpectedScreen& scroll_up(TextAttribute attribute) {
    auto visible = screen_.cells.begin();
    std::copy(visible + kScreenColumns, visible + kVisibleCells, visible);
    return repeat(0, kScreenRows - 1, kScreenColumns, 32, attribute);
  }

  const TextScreen& screen() const { return screen_; }

 private:
  TextScreen screen_;
};

}  // namespace luvic
