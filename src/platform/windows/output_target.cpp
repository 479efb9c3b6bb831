// examine_output and predict_new_file.
#include "platform/windows/output_target.hpp"

#include <windows.h>

#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

// A name of a device: Windows makes NUL, CON, COM1 and their like, in any folder and with any
// extension, \\.\NUL; names such as \\.\pipe\x are devices as given.
bool names_device(const std::wstring& path) {
  if (path.starts_with(L"\\\\.\\")) return true;
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH && std::wstring_view(full, length).starts_with(L"\\\\.\\");
}

bool has_wildcards(const std::wstring& path) { return path.find_first_of(L"*?") != path.npos; }

// The last part of an existing file's name as the folder spells it, so that replacing it keeps
// its spelling.
std::wstring own_spelling(const std::wstring& path, const std::wstring& directory) {
  if (has_wildcards(path)) return path;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  return directory + found.cFileName;
}

// The last part made capitals (a to z only), as a new output's name is made.
std::wstring upper_cased_name(const std::wstring& path, const std::wstring& directory) {
  std::wstring upper = path;
  for (std::size_t i = directory.size(); i < upper.size(); ++i) {
    if (upper[i] >= L'a' && upper[i] <= L'z')
      upper[i] = static_cast<wchar_t>(upper[i] - L'a' + L'A');
  }
  return upper;
}

}  // namespace

OutputTarget examine_output(const std::wstring& path) {
  OutputTarget target;
  OutputFacts& facts = target.facts;
  target.path = path;
  target.directory = directory_of(path);
  if (names_device(path)) {
    facts.exists = true;
    facts.regular = false;
    return target;
  }
  if (has_wildcards(path)) {
    facts.lookup = error_from_code(ERROR_INVALID_NAME);
    return target;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) facts.lookup = error_from_code(error);
    if (path.empty() || path.back() == L'\\') facts.lookup = error_from_code(ERROR_PATH_NOT_FOUND);
    target.path = upper_cased_name(path, target.directory);
    return target;
  }
  facts.exists = true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.directory = true;
    return target;
  }
  target.path = own_spelling(path, target.directory);
  facts.write_bits = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  OwnedHandle file(CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (!file) {
    facts.lookup = last_error();
    return target;
  }
  facts.regular = GetFileType(file.get()) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file.get(), &info)) facts.links = info.nNumberOfLinks;
  if (facts.write_bits) {
    // Opening for writing changes nothing, and tells what the file's permissions and its volume
    // say. Another program holding the file is no answer yet: the commit waits for it.
    OwnedHandle writer(CreateFileW(target.path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    const DWORD error = writer ? ERROR_SUCCESS : GetLastError();
    if (error != ERROR_SUCCESS && error != ERROR_SHARING_VIOLATION) {
      facts.writable = error_from_code(error);
    }
  }
  return target;
}

FileError predict_new_file(const std::wstring& directory) {
  const std::wstring folder = directory.empty() ? L"." : directory;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return error_from_code(ERROR_DIRECTORY);
  wchar_t volume[MAX_PATH];
  DWORD flags = 0;
  if (GetVolumePathNameW(folder.c_str(), volume, MAX_PATH) &&
      GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
      (flags & FILE_READ_ONLY_VOLUME)) {
    return error_from_code(ERROR_WRITE_PROTECT);
  }
  return {};
}

}  // namespace luvic
