// BlockReader: the speed engine's reading of a DOS text: lines handed out where they lie in a
// large block, whole blocks of lines at once, counts and skips a block at a time. The same lines
// as TextReader gives (common/text_reader.hpp), proven so by tests and a fuzz target; a line the
// block does not hold whole is read by the line rule itself (common/line_rule.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/short_text.hpp"
#include "engine/page_block.hpp"
#include "platform/interfaces/file_system.hpp"

namespace luvic::engine {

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
  friend class BlockReader;
  // Offers a line start met at the end of a block; every `spacing_`-th offer is kept.
  void offer(LineStart start);

  std::array<LineStart, kMaxCheckpoints> starts_{};
  std::size_t size_ = 0;
  std::uint64_t spacing_ = 1;  // in offers; doubles each time the table is thinned
  std::uint64_t offers_ = 0;
};

class BlockReader {
 public:
  explicit BlockReader(InputFile& file);

  // True when the text has ended: no byte left, or the next byte is 26. May read ahead.
  bool ended();
  // The next line (its first 255 bytes), its line end consumed; empty once the text has ended.
  // A view into the reader's block, or into a line of its own for a line that crosses a block's
  // end; valid until the next read. At least kViewSlack bytes after the view's end may be read
  // (their values are of no meaning).
  static constexpr std::size_t kViewSlack = 16;
  std::string_view read_line_view();
  // Every whole line from here to the last line end in the reader's block, as one view: each
  // line with its CR, and the LF after it where it has one (the last line's LF may still be owed
  // to the next block, and is passed over then). Empty when no line ends in the block before
  // the text does: read_line_view then gives the next line. Valid until the next read; at least
  // kLinesSlack bytes after the view's end may be read, and where the view ends with a CR the
  // byte after it is not an LF.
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
  // True when a read error ended the text; error() then says why.
  bool failed() const { return error_.failed(); }
  const FileError& error() const { return error_; }

 private:
  // Makes the next unread byte available, reading the next block when none is left; false at
  // the end of the file or on a read error.
  bool fill();
  // The block's bytes as the line rule reads them (common/line_rule.hpp).
  struct Bytes {
    BlockReader& reader;
    std::span<const std::uint8_t> at_hand();
    void take(std::size_t count) { reader.begin_ += count; }
  };
  // After a line's CR at begin_ - 1: the LF that belongs to it is passed over now when the block
  // holds the next byte, else owed to the next read.
  void owe_line_feed();
  // Takes the whole lines from begin_ to the CR at `carriage_return`, as one view.
  std::string_view take_lines_to(std::size_t carriage_return);
  // The next line by the line rule, kept in spill_.
  std::string_view read_line_by_rule();

  InputFile& file_;
  PageBlock buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t eof_mark_ = 0;  // index of the first 26 in [begin_, end_), or end_
  std::uint64_t buffer_offset_ = 0;
  bool file_ended_ = false;
  bool lf_owed_ = false;
  FileError error_;
  char spill_[ShortText::kMaxLength + kViewSlack] = {};
};

}  // namespace luvic::engine
