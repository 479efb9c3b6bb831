// BufferedOutput.
#include "platform/buffered_output.hpp"

#include <utility>

namespace luvic {

bool BufferedOutput::write(std::string_view bytes) {
  if (failed()) return false;
  if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
  if (bytes.size() >= kBufferSize) return send(bytes);
  buffer_.append(bytes);
  return true;
}

bool BufferedOutput::flush() {
  if (failed()) return false;
  const bool sent = send(buffer_);
  buffer_.clear();
  return sent;
}

bool BufferedOutput::fail(FileError error) {
  if (failed()) return false;
  error_ = std::move(error);
  if (error_.path.empty()) error_.path = path_;
  return false;
}

bool BufferedOutput::send(std::string_view bytes) {
  if (FileError sent = send_to_system(bytes); sent.failed()) return fail(std::move(sent));
  written_ += bytes.size();
  return true;
}

}  // namespace luvic
