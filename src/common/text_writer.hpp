// TextWriter: writes lines as the host reads them, each ending with CR LF and nothing else.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/short_text.hpp"
#include "platform/file_system.hpp"

namespace luvic {

class TextWriter {
 public:
  explicit TextWriter(OutputFile& file);

  // Writes the line (its first 255 bytes) and CR LF; false once any write has failed. The bytes
  // reach the file in large blocks.
  bool write_line(const ShortText& line) { return write_line(line.view()); }
  bool write_line(std::string_view line);
  bool write_line(const char* line) { return write_line(std::string_view(line)); }
  // The same in two steps, for a line made in place: room for a line of up to 255 bytes and 16
  // bytes more, and then the line of `length` bytes written there is ended and counted.
  char* line_room();
  bool end_line(std::size_t length);
  // Flushes and puts the file in place; false when that or any earlier write failed.
  bool finish();
  bool failed() const { return failed_; }

 private:
  bool pass_on();

  OutputFile& file_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace luvic
