// BufferedOutput: what every side's output files share: the bytes gathered in a buffer of the
// program's own and handed to the system in large writes, and the first failure's reason kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"

namespace luvic {

class BufferedOutput : public OutputFile {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // A write of at least this many bytes, a whole number of pages, onto an empty buffer is
  // handed to the system directly.
  static constexpr std::size_t kDirectSize = 64 * 1024;

  BufferedOutput() { buffer_.reserve(kBufferSize); }
  FileError write(std::string_view bytes) override;
  FileError flush() override;

 protected:
  bool failed() const { return error_.failed(); }
  // Keeps the first failure's reason, about path_ unless it names its own file; gives the first
  // failure, so that callers can return it.
  FileError fail(FileError error);
  // Hands all of `bytes` to the system; the system's reason when it cannot.
  virtual FileError send_to_system(std::string_view bytes) = 0;

  std::string path_;           // the output's, for people: absolute, or "standard output"
  std::uint64_t written_ = 0;  // bytes handed to the system so far
  std::string buffer_;         // after the last flush, free for a side to copy through

 private:
  FileError send(std::string_view bytes);

  FileError error_;
};

}  // namespace luvic
