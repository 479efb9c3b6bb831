// HandleFile: the output's file calls as Windows calls on its handle, each failure's reason kept.
#include "platform/windows/handle_file.hpp"

#include "platform/windows/output_target.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

// Runs each file operation on one Win32 handle and turns a failed call into a FileError through
// last_error(). The destructor closes an owned handle that close() has not already given up. A
// null handle passes write, sync, stamp and close quietly, but the offset and length calls have no
// such check.
HandleFile::~HandleFile() {
  if (owned_ && handle_ != nullptr) CloseHandle(handle_);
}

// The old handle, if owned, is closed first, so `handle` must not be that same one.
void HandleFile::reopened(HANDLE handle) {
  if (owned_ && handle_ != nullptr) CloseHandle(handle_);
  handle_ = handle;
  owned_ = true;
}

FileError HandleFile::write(std::string_view bytes) {
  if (handle_ == nullptr) return {};
  return write_all(handle_, bytes) ? FileError{} : last_error();
}

FileError HandleFile::write_at(std::uint64_t offset, std::string_view bytes) {
  return write_all(handle_, bytes, static_cast<std::int64_t>(offset)) ? FileError{} : last_error();
}

FileError HandleFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                              std::size_t& count) {
  ReadResult got = read_some(handle_, into, static_cast<std::int64_t>(offset));
  if (got.error.failed()) return std::move(got.error);
  count = got.count;
  return {};
}

FileError HandleFile::length(std::uint64_t& bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_, &size)) return last_error();
  bytes = static_cast<std::uint64_t>(size.QuadPart);
  return {};
}

FileError HandleFile::set_length(std::uint64_t bytes) {
  // Only the writes at an offset follow: the moved position changes nothing.
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(bytes);
  // SetEndOfFile cuts or extends the file at its current position, so the position moves first.
  return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_) ? FileError{}
                                                                                     : last_error();
}

FileError HandleFile::sync() {
  if (handle_ == nullptr) return {};
  return FlushFileBuffers(handle_) ? FileError{} : last_error();
}

FileStamp HandleFile::stamp() { return handle_ != nullptr ? stamp_of(handle_) : FileStamp{}; }

FileError HandleFile::close() {
  if (!owned_ || handle_ == nullptr) return {};
  HANDLE handle = handle_;
  // Cleared before CloseHandle, so that neither the destructor nor a second close() closes it
  // again, even after a failure.
  handle_ = nullptr;
  return CloseHandle(handle) ? FileError{} : last_error();
}

}  // namespace luvic
