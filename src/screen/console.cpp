// Console: writing at the cursor, control characters, wrapping and scrolling on the visible cells.
#include "screen/console.hpp"

#include <algorithm>

#include "platform/shared/cp437.hpp"

namespace luvic {

namespace {

// Keeps a cursor and a colour over the visible cells and turns text into cell changes, beeps and
// scrolling. write_text does the work; end_line and message_line build on it, and both wrapping
// and line ends go through next_row, which scrolls at the last row. The plain log and the reason
// line are gathered beside the picture and never alter it.
constexpr TextAttribute kBlinkBit = 0x80;

}  // namespace

// start is taken unchecked, so it must already lie within the screen. current_attribute_ is
// initialised from normal_attribute_, which must therefore stay declared before it.
Console::Console(TextScreen& screen, TextAttribute start_attribute, CursorPosition start)
    : screen_(screen),
      cursor_(start),
      normal_attribute_(static_cast<TextAttribute>(start_attribute & ~kBlinkBit)),
      current_attribute_(normal_attribute_) {}

void Console::clear_screen() {
  std::fill_n(screen_.cells.begin(), kVisibleCells, ScreenCell{32, current_attribute_});
  cursor_ = {1, 1};
}

void Console::move_cursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cursor_ = {column, row};
}

void Console::set_text_colour(int colour) {
  // 0x70 keeps the background bits: from 0x1F, colour 7 gives 0x17 and colour 30 gives 0x9E.
  TextAttribute background = current_attribute_ & 0x70;
  if (colour <= 15) {
    current_attribute_ = static_cast<TextAttribute>(background | colour);
  } else {
    current_attribute_ = static_cast<TextAttribute>(background | (colour % 16) | kBlinkBit);
  }
}

void Console::set_background(int colour) {
  current_attribute_ =
      static_cast<TextAttribute>((current_attribute_ & 0x8F) | ((colour % 8) << 4));
}

void Console::write_text(const ShortText& text) {
  for (std::size_t i = 0; i < text.length(); ++i) {
    switch (text[i]) {
      case 7:
        ++beeps_;
        break;
      case 8:
        if (cursor_.column > 1) --cursor_.column;
        break;
      case 10:
        next_row();
        break;
      case 13:
        cursor_.column = 1;
        break;
      default:
        screen_.set(TextScreen::index(cursor_.column - 1, cursor_.row - 1),
                    {text[i], current_attribute_});
        // The wrap comes at once after column 80, so a message line of exactly 80 characters
        // leaves an empty row below it.
        if (++cursor_.column > kScreenColumns) {
          cursor_.column = 1;
          next_row();
        }
    }
  }
}

void Console::end_line() {
  cursor_.column = 1;
  next_row();
}

void Console::message_line(const ShortText& text) {
  write_text(text);
  end_line();
  plain_log_.push_back(text);
}

void Console::next_row() {
  if (cursor_.row < kScreenRows) {
    ++cursor_.row;
  } else {
    scroll_up();
  }
}

void Console::scroll_up() {
  auto visible = screen_.cells.begin();
  // Copying forward is right for this overlap, as the target starts before the source. The cursor
  // stays on the last row, and the new row takes the colour in force.
  std::copy(visible + kScreenColumns, visible + kVisibleCells, visible);
  std::fill(visible + kVisibleCells - kScreenColumns, visible + kVisibleCells,
            ScreenCell{32, current_attribute_});
}

void Console::log_reason(const FileError& error) {
  // An error that did not fail leaves an earlier reason in place; a later failure replaces it.
  if (!error.failed()) return;
  reason_line_ = "luvic: " + (error.path.empty() ? "" : printable_name(error.path) + ": ") +
                 printable_name(error.reason) + "\n";
}

}  // namespace luvic
