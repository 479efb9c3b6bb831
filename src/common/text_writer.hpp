// TextWriter: writes lines as the host reads them, each ending with CR LF and nothing else.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/short_text.hpp"
#include "platform/interfaces/file_system.hpp"

namespace luvic {

class TextWriter {
 public:
  explicit TextWriter(OutputFile& file);

  // Writes the line (its first 255 bytes) and CR LF; false once any write has failed. The bytes
  // reach the file in blocks of one size, each starting at a multiple of that size.
  bool write_line(const ShortText& line) { return write_line(line.view()); }
  bool write_line(std::string_view line);
  bool write_line(const char* line) { return write_line(std::string_view(line)); }
  // Writes what is left, flushes and puts the file in place; the reason when that or any
  // earlier write failed.
  FileError finish();
  // True once a write, the flush or putting the file in place has failed; error() says why.
  bool failed() const { return error_.failed(); }
  const FileError& error() const { return error_; }

 private:
  // A whole number of pages, so that every write but the last covers whole pages of the file.
  static constexpr std::size_t kBlockSize = 256 * 1024;

  void put(char byte);
  // Hands the first `size` bytes of the block to the file; the block is empty again.
  void pass_on_block(std::size_t size);

  OutputFile& file_;
  std::unique_ptr<char[]> block_;  // not cleared: only what put wrote is handed on
  std::size_t used_ = 0;           // always below the block's size between calls
  FileError error_;
};

}  // namespace luvic
