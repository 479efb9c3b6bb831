// Display: the screen painted on the terminal, or the plain log on the error stream.
#include "screen/display.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/trim.hpp"
#include "platform/cp437.hpp"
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

void Display::paint(bool last) {
  if (colours_) terminal_.set_interrupt_text(kResetColours);
  const PaintStyle style{colours_, last, console_.normal_attribute()};
  std::string bytes =
      paint_screen(screen_, console_.cursor(), terminal_.size(), !painted_before_, style);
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

void Display::finish() {
  if (mode_ != ScreenMode::plain) {
    if (mode_ == ScreenMode::cells) {
      show_cells(below_picture(screen_, terminal_.size(), console_.normal_attribute()));
    } else {
      paint(true);
    }
    // The cursor now stands where the prompt would go; the reason line takes that row.
    if (!console_.reason_line().empty()) errors_.write(console_.reason_line());
    return;
  }
  const std::string lines = plain_lines();
  errors_.set_interrupt_text("");
  if (!lines.empty()) errors_.write(lines);
}

}  // namespace luvic
