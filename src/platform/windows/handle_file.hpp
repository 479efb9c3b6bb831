// HandleFile: the output's SystemFile over a Windows handle.
#pragma once

#include <windows.h>

#include "platform/shared/output_system.hpp"

namespace luvic {

// A handle of the side's; an `owned` one is closed with it. A null handle takes every byte
// and keeps none, as NUL would (a run started with no standard output at all).
class HandleFile : public SystemFile {
 public:
  HandleFile(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~HandleFile() override;

  FileError write(std::string_view bytes) override;
  FileError write_at(std::uint64_t offset, std::string_view bytes) override;
  FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                    std::size_t& count) override;
  FileError length(std::uint64_t& bytes) override;
  FileError set_length(std::uint64_t bytes) override;
  FileError sync() override;
  FileStamp stamp() override;
  FileError close() override;

  HANDLE handle() const { return handle_; }
  // Takes `handle` (owned) in place of the one it had, which it closes.
  void reopened(HANDLE handle);

 private:
  HANDLE handle_;
  bool owned_;
};

}  // namespace luvic
