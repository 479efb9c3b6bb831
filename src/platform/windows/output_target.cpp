// find_output_target, may_write, predict_new_file and the stamps of files.
#include "platform/windows/output_target.hpp"

#include <aclapi.h>

#include "platform/shared/patience.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes a stamp compares: the archive bit is set by any write, and "normal" only means
// that no other is set.
constexpr DWORD kStampedAttributes =
    ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL);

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

// A security identifier as a number to compare: its bytes hashed (FNV-1a).
std::uint64_t sid_number(PSID sid) {
  if (sid == nullptr || !IsValidSid(sid)) return 0;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto* bytes = static_cast<const unsigned char*>(sid);
  for (DWORD i = 0, length = GetLengthSid(sid); i < length; ++i) {
    hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
  }
  return hash;
}

// The file an open handle is, links and junctions followed, as a path of the usual form; empty
// when the system cannot tell.
std::wstring final_path(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), MAX_PATH, VOLUME_NAME_DOS);
  if (length >= MAX_PATH) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, path.data(), length + 1, VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  // "\\?\C:\..." and "\\?\UNC\server\..." as people write them, where that form can hold it.
  if (path.size() < MAX_PATH && path.starts_with(L"\\\\?\\UNC\\")) {
    return L"\\\\" + path.substr(8);
  }
  if (path.size() < MAX_PATH + 4 && path.starts_with(L"\\\\?\\") && path.size() > 6 &&
      path[5] == L':') {
    return path.substr(4);
  }
  return path;
}

// Whether the file `spelled` (in `directory`, open as `file`) is a link to another: its final
// path is not its folder's final path with its own name. A linked folder on the way, a mapped or
// substituted drive lead both alike, and leave the name as it is.
bool is_link_elsewhere(const std::wstring& followed, const std::wstring& spelled,
                       const std::wstring& directory) {
  OwnedHandle folder(CreateFileW(directory.empty() ? L"." : directory.c_str(), FILE_READ_ATTRIBUTES,
                                 kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr));
  if (!folder) return false;
  std::wstring expected = final_path(folder.get());
  if (expected.empty()) return false;
  if (!expected.ends_with(L'\\')) expected += L'\\';
  expected += spelled.substr(directory.size());
  return CompareStringOrdinal(expected.data(), static_cast<int>(expected.size()), followed.data(),
                              static_cast<int>(followed.size()), TRUE) != CSTR_EQUAL;
}

OutputTarget standard_output_target() {
  OutputTarget target;
  target.descriptor = 1;
  target.facts.exists = true;
  target.facts.regular = false;  // written as it goes, whatever file it is
  target.shown = "standard output";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != INVALID_HANDLE_VALUE && out != nullptr) target.stamp = stamp_of(out);
  return target;
}

void set_paths(OutputTarget& target, const std::wstring& path, const std::wstring& directory) {
  target.path = utf8_from_wide(path);
  target.directory = utf8_from_wide(directory);
  target.shown = absolute_path(path);
}

}  // namespace

std::wstring wide_target_path(const std::string& path) { return wide_from_utf8(path); }

FileStamp stamp_of(HANDLE file) {
  FileStamp stamp;
  stamp.identity = identity_of(file);
  FILE_STANDARD_INFO standard;
  if (GetFileType(file) == FILE_TYPE_DISK &&
      GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    stamp.links = standard.NumberOfLinks;
    stamp.regular = !standard.Directory;
  }
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    stamp.mode = basic.FileAttributes & kStampedAttributes;
  }
  PSID owner = nullptr;
  PSID group = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
                      &owner, &group, nullptr, nullptr, &descriptor) == ERROR_SUCCESS) {
    stamp.owner = sid_number(owner);
    stamp.group = sid_number(group);
    LocalFree(descriptor);
  }
  return stamp;
}

FileStamp stamp_of_path(const std::wstring& path) {
  // A file missing for a moment may be another run's new one taking the name (Wine removes the
  // old file first): looked for again until the rename is through.
  FileStamp stamp;
  patience::look_until_settled([&] {
    OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) stamp = stamp_of(file.get());
    return file || GetLastError() != ERROR_FILE_NOT_FOUND;
  });
  return stamp;
}

OutputTarget find_output_target(std::string_view name) {
  if (name.empty()) return standard_output_target();
  const std::wstring path = wide_path(name);
  const std::wstring directory = directory_of(path);
  OutputTarget target;
  OutputFacts& facts = target.facts;
  set_paths(target, path, directory);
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
    set_paths(target, upper_cased_name(path, directory), directory);
    return target;
  }
  facts.exists = true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.directory = true;
    return target;
  }
  const std::wstring spelled = own_spelling(path, directory);
  set_paths(target, spelled, directory);
  facts.write_bits = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  OwnedHandle file(CreateFileW(spelled.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll,
                               nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) {
    facts.lookup = last_error();
    // Gone since it was found: another run's new file taking the name, which Wine does by
    // removing the old file first. The name is looked up again.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) facts.lookup.kind = FileErrorKind::moved;
    return target;
  }
  facts.regular = GetFileType(file.get()) == FILE_TYPE_DISK;
  // A link or a junction on the way leads to the file the run replaces: the stage is made in
  // that file's folder and takes its name, and the link stays a link, as links are on Linux.
  if (const std::wstring followed = facts.regular ? final_path(file.get()) : std::wstring();
      !followed.empty() && is_link_elsewhere(followed, spelled, directory)) {
    set_paths(target, followed, directory_of(followed));
  }
  target.stamp = stamp_of(file.get());
  facts.links = static_cast<unsigned long>(target.stamp.links > 0 ? target.stamp.links : 1);
  return target;
}

FileError may_write(const OutputTarget& target) {
  // A device, a folder or a read-only file is judged by what find_output_target saw.
  if (!target.stamp.identity.known || target.facts.directory || !target.facts.write_bits) {
    return {};
  }
  // Opening for writing changes nothing, and tells what the file's permissions and its volume
  // say. Another program holding the file is no answer yet: the commit waits for it.
  OwnedHandle writer(CreateFileW(wide_target_path(target.path).c_str(), GENERIC_WRITE, kShareAll,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  const DWORD error = writer ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_FILE_NOT_FOUND)
    return {FileErrorKind::moved, "The file was replaced meanwhile"};
  if (error != ERROR_SUCCESS && error != ERROR_SHARING_VIOLATION) return error_from_code(error);
  return {};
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
