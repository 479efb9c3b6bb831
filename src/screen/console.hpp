// Console: text output with a cursor and colours on the visible cells of the TextScreen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/short_text.hpp"
#include "platform/interfaces/file_error.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

struct CursorPosition {
  int column = 1;  // 1 to 80
  int row = 1;     // 1 to 25
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class Console {
 public:
  // Light grey on black, the colours a run finds when it cannot ask the screen.
  static constexpr TextAttribute kStartAttribute = 7;

  // `start_attribute` is the colour found under the cursor at start; its blink bit is dropped.
  explicit Console(TextScreen& screen, TextAttribute start_attribute = kStartAttribute,
                   CursorPosition start = {});
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Every visible cell a blank in current_attribute; the cursor to (1, 1).
  void clear_screen();
  // Ignored outside columns 1-80 and rows 1-25.
  void move_cursor(int column, int row);
  // 0-15 sets the foreground and clears blink; above 15, colour mod 16 with blink set.
  void set_text_colour(int colour);
  // colour mod 8 becomes the background.
  void set_background(int colour);
  void restore_normal_colours() { current_attribute_ = normal_attribute_; }

  // Writes at the cursor; 7 beeps, 8 steps back (not past column 1), 10 goes down a row and 13
  // goes to column 1 instead of being shown. Past column 80 it goes on at the next row.
  void write_text(const ShortText& text);
  void write_number(std::uint64_t value) { write_text(ShortText::number(value)); }
  // The cursor to column 1 of the next row; below row 25 the screen scrolls up.
  void end_line();

  // A line of a message or of the usage text: written and ended, and kept for the plain log
  // that stands in for the screen when there is no terminal.
  void message_line(const ShortText& text);
  // A line for the plain log only.
  void log_line(const ShortText& text) { plain_log_.push_back(text); }
  // For the plain log only, after its lines: which file made the run end and why, in the
  // system's words ("luvic: /srv/host/LUVIC.CFG: No such file or directory"), UTF-8.
  void log_reason(const FileError& error);

  CursorPosition cursor() const { return cursor_; }
  TextAttribute current_attribute() const { return current_attribute_; }
  TextAttribute normal_attribute() const { return normal_attribute_; }
  const std::vector<ShortText>& plain_log() const { return plain_log_; }
  const std::string& reason_line() const { return reason_line_; }
  // Beeps asked for by character 7, for the terminal to sound.
  int beeps() const { return beeps_; }

 private:
  void next_row();
  void scroll_up();

  TextScreen& screen_;
  CursorPosition cursor_;
  TextAttribute normal_attribute_;
  TextAttribute current_attribute_;
  std::vector<ShortText> plain_log_;
  std::string reason_line_;
  int beeps_ = 0;
};

}  // namespace luvic
