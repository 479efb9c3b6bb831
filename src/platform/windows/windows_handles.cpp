// The handle calls: whole writes and reads at an offset, a file's identity, and the wide paths.
#include "platform/windows/windows_handles.hpp"

#include <algorithm>

#include "platform/shared/dos_name.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"

namespace luvic {

namespace {

// One call moves at most this much, so that a size always fits a DWORD.
constexpr std::size_t kLargestTransfer = 1 << 24;

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

}  // namespace

bool write_all(HANDLE handle, std::string_view bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
    DWORD written = 0;
    OVERLAPPED where = at_offset(offset);
    if (!WriteFile(handle, bytes.data(), size, &written, offset < 0 ? nullptr : &where)) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(written);
    if (offset >= 0) offset += written;
  }
  return true;
}

ReadResult read_some(HANDLE handle, std::span<std::uint8_t> into, std::int64_t offset) {
  const DWORD size = static_cast<DWORD>(std::min(into.size(), kLargestTransfer));
  DWORD got = 0;
  OVERLAPPED where = at_offset(offset);
  if (ReadFile(handle, into.data(), size, &got, offset < 0 ? nullptr : &where)) return {got, {}};
  const DWORD error = GetLastError();
  // The writer closing a pipe, and a read past the end at an offset, are the end of the file.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, {}};
  return {0, error_from_code(error)};
}

FileIdentity identity_of(HANDLE handle) {
  if (handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK) return {};
  // The volume's serial number and the file's number on it, in the form both calls share (an
  // NTFS file's number fits 64 bits); the first needs no access right the handle may lack.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    for (int i = 7; i >= 0; --i) low = (low << 8) | id.FileId.Identifier[i];
    return {id.VolumeSerialNumber & 0xFFFFFFFFu, low, true};
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.inode == b.inode &&
         (a.device == b.device || a.device == 0 || b.device == 0);
}

std::wstring wide_path(std::string_view name) {
  std::wstring path = wide_from_cp437(name.substr(0, kFileNameLimit));
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring full_path(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

std::wstring directory_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace luvic
