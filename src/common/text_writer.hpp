// TextWriter: writes lines as the host reads them, each ending with CR LF and nothing else.
#pragma once

#include "common/short_text.hpp"
#include "platform/file_system.hpp"

namespace luvic {

class TextWriter {
 public:
  explicit TextWriter(OutputFile& file) : file_(file) {}

  // Writes the line and CR LF; false once any write has failed.
  bool write_line(const ShortText& line);
  // Flushes and puts the file in place; false when that or any earlier write failed.
  bool finish();
  bool failed() const { return failed_; }

 private:
  OutputFile& file_;
  bool failed_ = false;
};

}  // namespace luvic
