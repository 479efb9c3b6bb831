// BufferedOutput: small writes gathered into whole buffers, a large one passed on as it stands.
#include "platform/shared/buffered_output.hpp"

#include <utility>

namespace luvic {

FileError BufferedOutput::write(std::string_view bytes) {
  if (failed()) return error_;
  // A caller's own large block goes to the system as it stands, without a copy.
  if (buffer_.empty() && bytes.size() >= kDirectSize) return send(bytes);
  // Otherwise the buffer is handed on only when full, so that every write but the last is as
  // large as the buffer and starts at a multiple of its size.
  while (buffer_.size() + bytes.size() >= kBufferSize) {
    const std::size_t part = kBufferSize - buffer_.size();
    buffer_.append(bytes.substr(0, part));
    bytes.remove_prefix(part);
    if (FileError flushed = flush(); flushed.failed()) return flushed;
  }
  buffer_.append(bytes);
  return {};
}

FileError BufferedOutput::flush() {
  if (failed()) return error_;
  FileError sent = send(buffer_);
  buffer_.clear();
  return sent;
}

FileError BufferedOutput::fail(FileError error) {
  if (failed()) return error_;
  error_ = std::move(error);
  if (error_.path.empty()) error_.path = path_;
  return error_;
}

FileError BufferedOutput::send(std::string_view bytes) {
  if (FileError sent = send_to_system(bytes); sent.failed()) return fail(std::move(sent));
  written_ += bytes.size();
  return {};
}

}  // namespace luvic
