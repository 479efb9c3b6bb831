// error_from_code: the kinds, and the system's text from FormatMessageW.
#include "platform/windows/windows_error.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which not every set of headers names.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Many codes fold into one kind, so a caller can branch on the kind; the exact cause survives only
// in the text that error_from_code takes from the same code.
FileErrorKind kind_of(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return FileErrorKind::none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY:
      return FileErrorKind::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileErrorKind::refused;
    case ERROR_FILE_READ_ONLY:
      return FileErrorKind::read_only;
    case ERROR_WRITE_PROTECT:
      return FileErrorKind::read_only_file_system;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
      return FileErrorKind::no_space;
    case ERROR_FILE_TOO_LARGE:
      return FileErrorKind::too_large;
    case ERROR_FILENAME_EXCED_RANGE:
      return FileErrorKind::name_too_long;
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return FileErrorKind::no_reader;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileErrorKind::busy;
    // A code not listed is still a failure, told apart only by its text.
    default:
      return FileErrorKind::other;
  }
}

// The system's sentence without its line end and full stop, as the other side's texts read.
std::string system_text(DWORD code) {
  // With ALLOCATE_BUFFER the function allocates the text itself and stores its address here, hence
  // the cast of a pointer to a pointer and the LocalFree after copying. IGNORE_INSERTS leaves
  // marks such as %1 as they are, since no arguments are passed for them.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Without a system text the number is kept, so a failure with code 1295 would read "System error
  // 1295".
  if (length == 0 || text == nullptr) return "System error " + std::to_string(code);
  std::wstring sentence(text, length);
  LocalFree(text);
  // "Access is denied." with its line end becomes "Access is denied"; a full stop inside the
  // sentence stays.
  while (!sentence.empty() && (sentence.back() == L'\r' || sentence.back() == L'\n' ||
                               sentence.back() == L' ' || sentence.back() == L'.')) {
    sentence.pop_back();
  }
  return utf8_from_wide(sentence);
}

}  // namespace

FileError error_from_code(unsigned long error_code) {
  const FileErrorKind kind = kind_of(error_code);
  // Success returns before the text is fetched, because the system has a sentence for code 0 too.
  if (kind == FileErrorKind::none) return {};
  return {kind, system_text(error_code)};
}

// Call it straight after the failing call: another system call in between may overwrite the
// thread's error code.
FileError last_error() { return error_from_code(GetLastError()); }

std::string absolute_path(const std::wstring& path) { return utf8_from_wide(full_path(path)); }

// The error is already built when it arrives, so the system calls made while resolving the path
// cannot change its kind or text. A success passes through without a path.
FileError about(FileError error, const std::wstring& path) {
  if (error.failed() && error.path.empty()) error.path = absolute_path(path);
  return error;
}

}  // namespace luvic
