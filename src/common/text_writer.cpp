// TextWriter.
#include "common/text_writer.hpp"

#include <cstring>

namespace luvic {

bool TextWriter::write_line(const ShortText& line) {
  if (failed_) return false;
  char bytes[ShortText::kMaxLength + 2];
  std::memcpy(bytes, line.view().data(), line.length());
  bytes[line.length()] = '\r';
  bytes[line.length() + 1] = '\n';
  failed_ = !file_.write(std::string_view(bytes, line.length() + 2));
  return !failed_;
}

bool TextWriter::finish() {
  if (failed_) return false;
  failed_ = !file_.flush() || !file_.commit();
  return !failed_;
}

}  // namespace luvic
