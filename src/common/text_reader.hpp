// TextReader: the DOS text-file rules of record, the one place where a stage's lines are split.
//
// A line ends at CR (13); an LF (10) right after the CR belongs to the line end, an LF anywhere
// else is an ordinary character. A byte 26 or the end of the file ends the text; bytes before it
// without a line end still form a last line. A line is read as its first 255 characters and the
// rest of it is passed over. Reads after the end give empty lines. A read error ends the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/line_watch.hpp"
#include "common/short_text.hpp"
#include "platform/interfaces/file_system.hpp"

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
  // Passes over the lines from here to the end of the text; gives how many there were.
  std::uint64_t count_lines() { return skip_lines(UINT64_MAX); }

  // From now on each line read_line gives is shown to `watch` (none: no longer).
  void watch_lines(LineWatch* watch) { watch_ = watch; }

  // How many lines have been read so far; reads after the end not counted.
  std::uint64_t lines_read() const { return lines_read_; }
  // True when a read error ended the text; error() then says why.
  bool failed() const { return error_.failed(); }
  const FileError& error() const { return error_; }

 private:
  // The source of bytes the line rule reads (common/line_rule.hpp).
  struct Bytes {
    TextReader& reader;
    std::span<const std::uint8_t> at_hand();
    void take(std::size_t count) { reader.next_ += count; }
  };
  // Reads the next block of the file, up to a byte 26; false when it gives no byte of the text.
  bool fill();

  InputFile& file_;
  std::unique_ptr<std::uint8_t[]> block_;  // not cleared: only what a read gave is read
  std::size_t next_ = 0;                   // the next unread byte of block_
  std::size_t size_ = 0;                   // how many bytes of block_ the last read gave
  bool file_ended_ = false;  // at the end of the file, at a read error or at a byte 26
  bool line_feed_owed_ = false;
  std::uint64_t lines_read_ = 0;
  FileError error_;
  LineWatch* watch_ = nullptr;
};

}  // namespace luvic
