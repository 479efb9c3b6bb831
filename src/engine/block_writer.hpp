// BlockWriter: the speed engine's writing of lines: made in place in a large block, many at once,
// each ending with CR LF and nothing else, as TextWriter writes them (common/text_writer.hpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "common/short_text.hpp"
#include "engine/page_block.hpp"
#include "platform/interfaces/file_system.hpp"

namespace luvic::engine {

class BlockWriter {
 public:
  // Bytes after a line's room that copies in whole steps may write (their values are of no
  // meaning).
  static constexpr std::size_t kRoomSlack = 64;

  explicit BlockWriter(OutputFile& file);

  // Writes the line (its first 255 bytes) and CR LF; false once any write has failed. The bytes
  // reach the file in blocks of one size, each starting at a multiple of that size.
  bool write_line(const ShortText& line) { return write_line(line.view()); }
  bool write_line(std::string_view line);
  bool write_line(const char* line) { return write_line(std::string_view(line)); }
  // The same in two steps, for a line made in place: room for a line of up to 255 bytes, its
  // CR LF and kRoomSlack bytes more, and then the line of `length` bytes written there is ended.
  char* line_room() { return reinterpret_cast<char*>(block_.get()) + used_; }
  bool end_line(std::size_t length) {
    if (failed()) return false;
    char* end = line_room() + length;
    end[0] = '\r';
    end[1] = '\n';
    used_ += length + 2;
    if (used_ >= kBlockSize) pass_on_block();
    return !failed();
  }
  // The same for many lines at once: each may start anywhere before lines_end() and has the room
  // of line_room() from there; take_lines then ends the lines written up to `end`, their CR LF
  // included. False once any write has failed.
  char* lines_end() { return reinterpret_cast<char*>(block_.get()) + kBlockSize; }
  bool take_lines(char* end) {
    used_ = static_cast<std::size_t>(end - reinterpret_cast<char*>(block_.get()));
    if (used_ >= kBlockSize) pass_on_block();
    return !failed();
  }
  // Bytes that already are whole lines with their CR LF, copied as they stand; false once any
  // write has failed.
  bool write_lines(std::string_view lines);
  // Flushes and puts the file in place; the reason when that or any earlier write failed.
  FileError finish();
  // True once a write, the flush or putting the file in place has failed; error() says why.
  bool failed() const { return error_.failed(); }
  const FileError& error() const { return error_; }

 private:
  // As large as the output's own buffer, so that the output passes each block on to the file
  // directly instead of copying it once more; a whole number of pages, so that every write but
  // the last covers whole pages of the file.
  static constexpr std::size_t kBlockSize = 256 * 1024;

  // Hands the full block to the file and moves what lies past it to the front.
  void pass_on_block();

  OutputFile& file_;
  PageBlock block_;
  std::size_t used_ = 0;  // always below the block's size between calls
  FileError error_;
};

}  // namespace luvic::engine
