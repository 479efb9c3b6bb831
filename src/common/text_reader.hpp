// TextReader: the DOS text-file rules, the one place where lines are split.
//
// A line ends at CR (13); an LF (10) right after the CR belongs to the line end, an LF anywhere
// else is an ordinary character. A byte 26 or the end of the file ends the text; bytes before it
// without a line end still form a last line. A line is read as its first 255 characters and the
// rest of it is passed over. Reads after the end give empty lines. A read error ends the text.
#pragma once

#include <cstdint>
#include <memory>

#include "common/short_text.hpp"
#include "platform/file_system.hpp"

namespace luvic {

class TextReader {
 public:
  explicit TextReader(InputFile& file);

  // True when the text has ended: no byte left, or the next byte is 26. May read ahead.
  bool ended();
  // The next line, its line end consumed; an empty line once the text has ended.
  ShortText read_line();
  // Passes over up to n lines; gives how many there were before the text ended.
  std::uint64_t skip_lines(std::uint64_t n);
  // Counts the lines from here to the end of the text, and where the last of them starts.
  struct LineCount {
    std::uint64_t lines = 0;
    std::uint64_t last_line_start = 0;  // byte offset; meaningful when lines > 0
  };
  LineCount count_lines();

  // Byte offset of the next unread byte.
  std::uint64_t position() const { return buffer_offset_ + begin_; }
  // Goes on reading at byte `offset`; false when the file cannot be repositioned.
  bool seek(std::uint64_t offset);
  // True when a read error stopped the text.
  bool failed() const { return failed_; }
  // How many lines read_line and skip_lines have passed so far; lines after the end not counted.
  std::uint64_t lines_read() const { return lines_read_; }

 private:
  // Makes at least one unread byte available; false at the end of the file or on an error.
  bool fill();
  // Index of the first CR at or after begin_ and before the text's end in this buffer, or that
  // end itself; `stops_text` tells whether that end is a byte 26.
  std::size_t find_line_stop(bool& stops_text) const;

  InputFile& file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t eof_mark_ = 0;  // index of the first 26 in [begin_, end_), or end_
  std::uint64_t buffer_offset_ = 0;
  bool file_ended_ = false;
  bool text_ended_ = false;
  bool failed_ = false;
  std::uint64_t lines_read_ = 0;
};

}  // namespace luvic
