// clear_video and put_text: the direct writes into the TextScreen.
#include "screen/text_screen.hpp"

namespace luvic {

void clear_video(TextScreen& screen) { screen.cells.fill(ScreenCell{0, 0}); }

void put_text(TextScreen& screen, int column, int row, const ShortText& text,
              TextAttribute attribute) {
  std::size_t first = TextScreen::index(column, row);
  for (std::size_t i = 0; i < text.length(); ++i) screen.set(first + i, {text[i], attribute});
}

}  // namespace luvic
