// TerminalEmulator: reads painted bytes as an ANSI terminal would, noting what it would refuse
// (anything but the painter's own escape sequences and printable UTF-8).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::test_support {

// Length of the UTF-8 sequence at `s` for a printable character, or 0: control characters (C0,
// DEL, C1), overlong forms, surrogates and malformed bytes give 0.
inline std::size_t printable_utf8(std::string_view s) {
  if (s.empty()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t b = byte(0);
  std::size_t n = b < 0x80             ? 1
                  : (b & 0xE0) == 0xC0 ? 2
                  : (b & 0xF0) == 0xE0 ? 3
                  : (b & 0xF8) == 0xF0 ? 4
                                       : 0;
  if (n == 0 || s.size() < n) return 0;
  std::uint32_t code = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
  return n;
}

struct TerminalCell {
  std::string glyph;    // UTF-8; empty where nothing was drawn
  int foreground = -1;  // SGR number; -1 for the terminal's default
  int background = -1;
  bool blink = false;
};

class TerminalEmulator {
 public:
  // With `final_bell`, one BEL may end the bytes (a run's end on a terminal rings it).
  TerminalEmulator(int rows, int columns, bool final_bell = false)
      : rows_(rows),
        columns_(columns),
        final_bell_(final_bell),
        cells_(static_cast<std::size_t>(rows * columns)) {}

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (rang_) problem("bytes after the bell");
      if (byte == 0x07 && final_bell_) {
        rang_ = true;
        ++i;
      } else if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte < 32 || byte == 127) {
        problem("raw control byte " + std::to_string(byte));
        ++i;
      } else {
        i = glyph(bytes, i);
      }
    }
  }

  const TerminalCell& at(int column, int row) const { return cells_[row * columns_ + column]; }
  int cursor_row() const { return row_; }  // 1-based
  int cursor_column() const { return column_; }
  bool colours_are_default() const {
    return pen_.foreground < 0 && pen_.background < 0 && !pen_.blink;
  }
  int clears() const { return clears_; }
  int scrolls() const { return scrolls_; }
  int colour_changes() const { return colour_changes_; }
  const std::vector<std::string>& problems() const { return problems_; }
  // The glyphs drawn after each move to a row and column, in order (a bare home is no move), and
  // those drawn before the first.
  const std::vector<int>& glyphs_after_moves() const { return glyphs_after_moves_; }
  int glyphs_before_any_move() const { return glyphs_before_any_move_; }

 private:
  void problem(const std::string& text) { problems_.push_back(text); }

  // ESC [ parameters final-letter; the painter uses only m, H, 2J and S.
  std::size_t sequence(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      problem("escape without [");
      return i + 1;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
      ++end;
    }
    if (end >= bytes.size()) {
      problem("unfinished sequence");
      return end;
    }
    std::vector<int> numbers;
    std::string_view text = bytes.substr(i + 2, end - i - 2);
    std::size_t from = 0;
    while (from <= text.size() && !text.empty()) {
      std::size_t to = text.find(';', from);
      if (to == std::string_view::npos) to = text.size();
      int number = 0;
      for (char digit : text.substr(from, to - from))
        number = std::min(number * 10 + (digit - '0'), 100000);
      numbers.push_back(number);
      from = to + 1;
    }
    switch (bytes[end]) {
      case 'm':
        colours(numbers);
        break;
      case 'H':
        if (numbers.size() == 1 || numbers.size() > 2) problem("move with other than two numbers");
        move(numbers.size() > 0 ? numbers[0] : 1, numbers.size() > 1 ? numbers[1] : 1);
        if (!numbers.empty()) glyphs_after_moves_.push_back(0);
        break;
      case 'J':
        if (numbers != std::vector<int>{2}) problem("erase other than 2J");
        for (TerminalCell& cell : cells_) cell = TerminalCell{};
        ++clears_;
        break;
      case 'S':  // scroll up a row: the top row goes, a blank one comes in at the bottom
        if (!numbers.empty()) problem("scroll by other than one row");
        cells_.erase(cells_.begin(), cells_.begin() + columns_);
        cells_.resize(static_cast<std::size_t>(rows_ * columns_));
        ++scrolls_;
        break;
      default:
        problem(std::string("unknown sequence ending in ") + bytes[end]);
    }
    return end + 1;
  }

  void colours(const std::vector<int>& numbers) {
    if (numbers.empty() || numbers == std::vector<int>{0}) {
      pen_ = {};
      return;
    }
    ++colour_changes_;
    for (int n : numbers) {
      if (n == 0) {
        pen_ = {};
      } else if (n == 5) {
        pen_.blink = true;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        pen_.foreground = n;
      } else if (n >= 40 && n <= 47) {
        pen_.background = n;
      } else {
        problem("SGR " + std::to_string(n));
      }
    }
  }

  void move(int row, int column) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      problem("move outside the terminal to " + std::to_string(row) + ";" + std::to_string(column));
    }
    row_ = row;
    column_ = column;
  }

  std::size_t glyph(std::string_view bytes, std::size_t i) {
    const std::size_t length = printable_utf8(bytes.substr(i));
    if (length == 0) {
      problem("bad or unprintable UTF-8 at byte " + std::to_string(i));
      return i + 1;
    }
    if (glyphs_after_moves_.empty()) {
      ++glyphs_before_any_move_;
    } else {
      ++glyphs_after_moves_.back();
    }
    // A glyph past the last column would wrap to the next line.
    if (column_ > columns_ || row_ > rows_) {
      problem("glyph outside the terminal at " + std::to_string(row_) + ";" +
              std::to_string(column_));
    } else {
      TerminalCell& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
      cell = pen_;
      cell.glyph = std::string(bytes.substr(i, length));
    }
    ++column_;
    return i + length;
  }

  int rows_, columns_;
  bool final_bell_;
  bool rang_ = false;
  std::vector<TerminalCell> cells_;
  TerminalCell pen_;
  int row_ = 1, column_ = 1;
  int clears_ = 0;
  int scrolls_ = 0;
  int colour_changes_ = 0;
  std::vector<int> glyphs_after_moves_;
  int glyphs_before_any_move_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace luvic::test_support
