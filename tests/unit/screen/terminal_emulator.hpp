// TerminalEmulator: reads painted bytes as an ANSI terminal would, noting what it would refuse.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace luvic {

// The emulator's pen has this type too, with its glyph left empty, so drawing can copy all the
// colours at once.
struct TerminalCell {
  std::string glyph;    // UTF-8; empty where nothing was drawn
  int foreground = -1;  // SGR number; -1 for the terminal's default
  int background = -1;
  bool blink = false;
};

// Cursor, pen and cells carry over from one feed() to the next, but a sequence or glyph must
// arrive whole: one split between two calls is noted as a problem. Problems are collected instead
// of thrown, so a test can look at them all after the painting.
class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  // Each helper returns the index after the bytes it has used, which is always beyond `i`, so bad
  // input cannot stall the loop.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte < 32 || byte == 127) {
        problem("raw control byte " + std::to_string(byte));
        ++i;
      } else {
        i = glyph(bytes, i);
      }
    }
  }

  // Column and row count from 0 here, unlike the cursor, and are not checked against the size.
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

 private:
  void problem(const std::string& text) { problems_.push_back(text); }

  // ESC [ parameters final-letter; the painter uses only m, H, 2J and S.
  std::size_t sequence(std::string_view bytes, std::size_t i) {
    // Only the escape byte is skipped; the byte after it is read afresh as ordinary input.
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
    // An empty parameter counts as 0: "1;;5" gives 1, 0, 5 and "5;" gives 5, 0. The `<=` lets that
    // last empty one through, while a wholly empty text gives no numbers at all.
    while (from <= text.size() && !text.empty()) {
      std::size_t to = text.find(';', from);
      if (to == std::string_view::npos) to = text.size();
      numbers.push_back(to == from ? 0 : std::stoi(std::string(text.substr(from, to - from))));
      from = to + 1;
    }
    switch (bytes[end]) {
      case 'm':
        colours(numbers);
        break;
      case 'H':
        // Missing numbers stand for 1, so a bare H goes to the top left corner.
        move(numbers.size() > 0 ? numbers[0] : 1, numbers.size() > 1 ? numbers[1] : 1);
        break;
      case 'J':
        if (numbers != std::vector<int>{2}) problem("erase other than 2J");
        // Erasing leaves the cursor and the pen as they are.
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

  // A plain reset returns before the counter, so it is no colour change. Any other list counts
  // once, however many numbers it holds.
  void colours(const std::vector<int>& numbers) {
    if (numbers.empty() || numbers == std::vector<int>{0}) {
      pen_ = {};
      return;
    }
    ++colour_changes_;
    for (int n : numbers) {
      // Numbers apply from left to right, so 0;5;31 ends with blinking red on the default
      // background, whatever the pen held before.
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
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them can start a glyph.
    if (lead >= 0x80 && lead < 0xC2) {
      problem("bad UTF-8 lead byte");
      return i + 1;
    }
    // On a bad byte reading resumes at that byte, so 0xC3 followed by 'A' notes a problem and then
    // still draws the 'A'.
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        problem("bad UTF-8 sequence");
        return i + k;
      }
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
    // The cursor moves on without wrapping. In 80 columns a glyph at column 80 leaves it at 81,
    // which becomes a problem only if another glyph follows before a move.
    ++column_;
    return i + length;
  }

  int rows_, columns_;
  std::vector<TerminalCell> cells_;
  TerminalCell pen_;
  int row_ = 1, column_ = 1;
  int clears_ = 0;
  int scrolls_ = 0;
  int colour_changes_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace luvic
