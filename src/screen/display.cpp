// Display: the screen painted on the terminal, or the plain log on the error stream.
#include "screen/display.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/trim.hpp"
#include "platform/shared/cp437.hpp"
#include "screen/below_picture.hpp"
#include "screen/paint_screen.hpp"

namespace luvic {

Display::Display(const TextScreen& screen, const Console& console, Terminal& terminal,
                 ErrorStream& errors)
    : screen_(screen),
      console_(console),
      terminal_(terminal),
      cell_console_(terminal.cell_console()),
      errors_(errors),
      mode_(decide_screen_mode(terminal.present(), terminal.type(), cell_console_ != nullptr)),
      colours_(!terminal.type().no_colour) {}

namespace {

// The normal colours, put back should the run be interrupted after a paint.
constexpr std::string_view kResetColours = "\x1b[0m";

}  // namespace

std::string Display::plain_lines() const {
  std::string lines;
  for (const ShortText& line : console_.plain_log()) {
    lines += cp437_to_utf8(trim_right(line).view());
    lines += '\n';
  }
  return lines + console_.reason_line();
}

void Display::present() {
  if (mode_ == ScreenMode::cells) {
    show_cells(console_.cursor());
    return;
  }
  if (mode_ != ScreenMode::painted) {
    // An interrupt during the wait that follows still leaves the lines the ending would write.
    errors_.set_interrupt_text(plain_lines());
    return;
  }
  paint(false);
}

void Display::paint(bool last, bool clear) {
  if (colours_) terminal_.set_interrupt_text(kResetColours);
  const PaintStyle style{colours_, last, console_.normal_attribute()};
  std::string bytes =
      paint_screen(screen_, console_.cursor(), terminal_.size(), clear || !painted_before_, style);
  // Character 7 in a console text asks for a short beep; one bell stands for all since the last
  // paint.
  if (console_.beeps() > beeps_sounded_) bytes += '\a';
  beeps_sounded_ = console_.beeps();
  painted_before_ = true;
  terminal_.write(bytes);
}

void Display::show_cells(CursorPosition cursor) {
  std::array<std::uint8_t, 2 * kVisibleCells> bytes;
  for (std::size_t i = 0; i < kVisibleCells; ++i) {
    bytes[2 * i] = screen_.cells[i].character;
    bytes[2 * i + 1] = screen_.cells[i].attribute;
  }
  cell_console_->show(bytes, cursor.column, cursor.row);
  if (console_.beeps() > beeps_sounded_) cell_console_->bell();
  beeps_sounded_ = console_.beeps();
}

void Display::start_own_row() {
  // The picture's last row is the terminal's: whatever is written there would stand beside the
  // picture's own cells, so a line end first scrolls the terminal a row.
  if (fills_terminal(screen_, terminal_.size(), console_.normal_attribute())) terminal_.write("\n");
}

void Display::end_picture_for_text() {
  if (mode_ != ScreenMode::painted || painted_for_text_) return;
  paint(true);
  start_own_row();
  painted_for_text_.emplace();
  std::copy_n(screen_.cells.begin(), kVisibleCells, painted_for_text_->begin());
}

void Display::finish() {
  if (mode_ == ScreenMode::cells) {
    show_cells(below_picture(screen_, terminal_.size(), console_.normal_attribute()));
    // The cursor now stands where the prompt would go; the reason line takes that row.
    if (!console_.reason_line().empty()) errors_.write(console_.reason_line());
    return;
  }
  if (mode_ == ScreenMode::painted) {
    const bool text_follows =
        painted_for_text_ &&
        std::equal(painted_for_text_->begin(), painted_for_text_->end(), screen_.cells.begin());
    // A picture changed after the text began (a failed output) is painted anew without the text.
    if (!text_follows) {
      paint(true, painted_for_text_.has_value());
      if (!console_.reason_line().empty()) start_own_row();
    }
    if (!console_.reason_line().empty()) errors_.write(console_.reason_line());
    return;
  }
  const std::string lines = plain_lines();
  errors_.set_interrupt_text("");
  if (!lines.empty()) errors_.write(lines);
}

}  // namespace luvic
