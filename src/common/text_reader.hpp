// TextReader: the DOS text-file rules, the one place where lines are split.
//
// A line ends at CR (13); an LF (10) right after the CR belongs to the line end, an LF anywhere
// else is an ordinary character. A byte 26 or the end of the file ends the text; bytes before it
// without a line end still form a last line. A line is read as its first 255 characters and the
// rest of it is passed over. Reads after the end give empty lines. A read error ends the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/line_watch.hpp"
#include "common/page_block.hpp"
#include "common/short_text.hpp"
#include "platform/file_system.hpp"

namespace luvic {

// A few places in a text where a line starts, spread over the text: a second pass seeks to the
// nearest one instead of reading again from the start. Its size is fixed whatever the text's.
class LineCheckpoints {
 public:
  static constexpr std::size_t kMaxCheckpoints = 64;
  struct LineStart {
    std::uint64_t line = 1;    // 1-based number of the line
    std::uint64_t offset = 0;  // byte offset where it starts
  };

  // The checkpoint with the largest line number not above `line` (line 1 at offset 0 if none).
  LineStart nearest(std::uint64_t line) const;
  std::size_t size() const { return size_; }

 private:
  friend class TextReader;
  // Offers a line start met at the end of a block; every `spacing_`-th offer is kept.
  void offer(LineStart start);

  std::array<LineStart, kMaxCheckpoints> starts_{};
  std::size_t size_ = 0;
  std::uint64_t spacing_ = 1;  // in offers; doubles each time the table is thinned
  std::uint64_t offers_ = 0;
};

class TextReader {
 public:
  explicit TextReader(InputFile& file);

  // True when the text has ended: no byte left, or the next byte is 26. May read ahead.
  bool ended();
  // The next line, its line end consumed; an empty line once the text has ended.
  ShortText read_line();
  // From now on each line read_line gives is shown to `watch` (none: no longer). The other reads
  // pass lines unseen.
  void watch_lines(LineWatch* watch) { watch_ = watch; }
  // The same line without a copy where it can: a view into the reader's block, or into a line
  // of its own for a line that crosses a block's end; valid until the next read. At least
  // kViewSlack bytes after the view's end may be read (their values are of no meaning).
  static constexpr std::size_t kViewSlack = 16;
  std::string_view read_line_view();
  // Every whole line from here to the last line end in the reader's block, as one view: each
  // line with its CR, and the LF after it where it has one (the last line's LF may still be owed
  // to the next block, and is passed over then). Empty when no line ends in the block before
  // the text does: read_line_view then gives the next line. Valid until the next read; at least
  // kLinesSlack bytes after the view's end may be read, and where
  // the view ends with a CR the byte after it is not an LF. The lines are not counted in
  // lines_read.
  static constexpr std::size_t kLinesSlack = 64;
  std::string_view read_lines_view();
  // Passes over up to n lines; gives how many there were before the text ended.
  std::uint64_t skip_lines(std::uint64_t n);
  // Counts the lines from here to the end of the text, and where the last of them starts.
  // Reading must stand at a line start. `checkpoints`, when given, receives line starts met on
  // the way (offsets of the file, so only meaningful when counting began at a known offset).
  struct LineCount {
    std::uint64_t lines = 0;
    std::uint64_t last_line_start = 0;  // byte offset; meaningful when lines > 0
  };
  LineCount count_lines(LineCheckpoints* checkpoints = nullptr);

  // Byte offset of the next unread byte (an LF still owed to the last line end included).
  std::uint64_t position() const { return buffer_offset_ + begin_; }
  // Goes on reading at byte `offset`; false when the file cannot be repositioned.
  bool seek(std::uint64_t offset);
  // Why a read error stopped the text (the first one); none when no read has failed.
  const FileError& error() const { return error_; }
  // How many lines read_line and skip_lines have passed so far; lines after the end not counted.
  std::uint64_t lines_read() const { return lines_read_; }

 private:
  // Makes at least one unread byte available; false at the end of the file or on an error.
  bool fill();
  // Drops an LF that completes a CR read at the end of the previous block.
  void settle_line_end();
  // After a CR at begin_ - 1: passes over the LF that belongs to it, now or at the next fill.
  void finish_line_end();

  InputFile& file_;
  PageBlock buffer_;
  std::unique_ptr<char[]> spill_;  // a line that crosses a block's end, made when first needed
  std::size_t spill_length_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t eof_mark_ = 0;  // index of the first 26 in [begin_, end_), or end_
  std::uint64_t buffer_offset_ = 0;
  bool file_ended_ = false;
  bool text_ended_ = false;
  FileError error_;
  bool lf_owed_ = false;  // the last byte read was a line's CR at the end of a block
  std::uint64_t lines_read_ = 0;
  LineWatch* watch_ = nullptr;
};

}  // namespace luvic
