// The handle calls every file of the Windows side makes alike: owning a handle, whole writes and
// reads at an offset, a file's identity, and the wide path for a program's name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"

namespace luvic {

// A handle closed when it goes out of scope.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // Closes the handle; false when closing fails.
  bool reset() {
    if (handle_ == nullptr) return true;
    return CloseHandle(release()) != 0;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Writes all of `bytes` at the file's position (offset < 0) or at `offset`; false with the last
// error set (ERROR_DISK_FULL where the system wrote nothing and said nothing).
bool write_all(HANDLE handle, std::string_view bytes, std::int64_t offset = -1);

// Reads up to into.size() bytes at `offset` (offset < 0: at the file's position); the end of a
// pipe is the end of the file, not an error. A failure's reason names no file.
ReadResult read_some(HANDLE handle, std::span<std::uint8_t> into, std::int64_t offset = -1);

// Which file a handle is: its volume's serial number and its index there; unknown for what is no
// file on a disk.
FileIdentity identity_of(HANDLE handle);

// Whether two identities are the same file. A volume's serial number of 0 stands for any: Wine
// gives a handle inherited from its host system none.
bool same_file(const FileIdentity& a, const FileIdentity& b);

// The program's name (code page 437 bytes) as a wide path: its first 79 characters, each "/"
// made a backslash.
std::wstring wide_path(std::string_view name);

// `path` from the root (as Windows makes it whole: the current folder or drive in front of it);
// `path` itself when it cannot be made so.
std::wstring full_path(const std::wstring& path);

// The folder part of `path`, through its last separator ("" for the current folder).
std::wstring directory_of(const std::wstring& path);

}  // namespace luvic
