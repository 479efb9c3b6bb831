// make_stage_beside, make_stage_apart, remove_stale_stages, and the stage's name given at last.
#include "platform/windows/stage_files.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "platform/shared/patience.hpp"
#include "platform/shared/temporary_file_name.hpp"
#include "platform/windows/handle_file.hpp"
#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/output_target.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"
#include "platform/windows/windows_random.hpp"

namespace luvic {

namespace {

// A stage is closed for the moment ReplaceFileW takes it, so that another run could open it
// exclusively then; it is touched just before, and only one left alone for longer is stale.
constexpr std::uint64_t kStaleAge = 60ULL * 10'000'000ULL;  // in 100 ns

// The old output's attributes its replacement keeps; read-only is refused before, and a new
// file is to be archived.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Shared for deleting only, so that the interrupt handler can remove it while it is open.
constexpr DWORD kStageSharing = FILE_SHARE_DELETE;

// A short name of our own in `directory`, whatever the length of the output's name.
std::wstring stage_name(const std::wstring& directory) {
  static std::uint64_t state = 0;
  if (state == 0) state = windows_random_seed() ^ 0x9E3779B97F4A7C15ULL;
  return directory + wide_from_cp437(temporary_file_name(state));
}

// The empty files named rf*.tmp in `folder` (through its separator): Wine's ReplaceFileW makes
// one there (GetTempFileNameW) before it moves the old file, and keeps it when that move fails.
std::set<std::wstring> empty_replace_leftovers(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"rf*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const bool empty = found.nFileSizeLow == 0 && found.nFileSizeHigh == 0;
    if (empty && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.insert(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Removes what a failed ReplaceFileW left: an empty rf*.tmp that was not there before the call
// (`before`), and that nobody holds open, so that no try adds a file to the output's folder.
void remove_replace_leftovers(const std::wstring& folder, const std::set<std::wstring>& before) {
  for (const std::wstring& name : empty_replace_leftovers(folder)) {
    if (before.contains(name)) continue;
    HANDLE left = CreateFileW((folder + name).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (left == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(left, &size) || size.QuadPart != 0) {
      // Filled since it was listed: another program's file after all, kept.
      FILE_DISPOSITION_INFO keep{FALSE};
      SetFileInformationByHandle(left, FileDispositionInfo, &keep, sizeof keep);
    }
    CloseHandle(left);
  }
}

bool is_stage_name(std::wstring_view name) {
  return name.size() == 21 && name.starts_with(L".luvic-") && name.ends_with(L".tmp");
}

std::uint64_t ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Errors that go away by themselves once another program lets go of the old file; the old file
// and the stage both keep their names meanwhile. Wine gives a file a new name over an old one by
// removing the old one first: another run's replace shows as a moment with no old file.
bool sharing_error(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_ACCESS_DENIED;
}

class WindowsStage final : public Stage {
 public:
  WindowsStage(HANDLE handle, std::wstring name) : file_(handle, true), name_(std::move(name)) {}
  ~WindowsStage() override {
    (void)file_.close();
    if (!name_.empty()) {
      DeleteFileW(name_.c_str());
      set_pending_temporary(nullptr);
    }
  }

  // ReplaceFileW carries the old file's security over to the new one itself; its attributes
  // (hidden, system, not indexed) are given to the stage first, as Wine's ReplaceFileW carries
  // none. A new output gets what a new file in its folder gets.
  FileError keep_metadata(const OutputTarget& target) override {
    if (!target.facts.exists) return {};
    FILE_BASIC_INFO basic{};  // times of 0: left as they are
    basic.FileAttributes = (target.stamp.mode & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(file_.handle(), FileBasicInfo, &basic, sizeof basic)) {
      return last_error();
    }
    return {};
  }

  // Over the old file with ReplaceFileW, or moved to the name where there is none, written
  // through; whole paths, as Wine takes no others. Tried again while another program holds the
  // old file.
  FileError take_name(const OutputTarget& target) override {
    const std::wstring output = full_path(wide_target_path(target.path));
    const auto start = std::chrono::steady_clock::now();
    auto wait = patience::kFirstSharingWait;
    for (;;) {
      touch();
      if (FileError closed = file_.close(); closed.failed()) return closed;
      const DWORD error = put(output, target.facts.exists);
      if (error == ERROR_SUCCESS) return {};
      if (!sharing_error(error)) return error_from_code(error);
      const bool shared = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
      if (std::chrono::steady_clock::now() - start >=
          (shared ? patience::kSharing : patience::kRefusal)) {
        if (!shared) return error_from_code(error);
        return {FileErrorKind::busy, "Held open by another program for too long"};
      }
      // Held open again while it waits, so that no other run takes it for a dead one's.
      HANDLE again = CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, kStageSharing,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
      if (again == INVALID_HANDLE_VALUE) return error_from_code(error);
      file_.reopened(again);
      std::this_thread::sleep_for(wait);
      wait = std::min(wait * 2, patience::kLongestSharingWait);
    }
  }

 private:
  SystemFile& file() override { return file_; }
  // Marks the stage as written now, for remove_stale_stages.
  void touch() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SetFileTime(file_.handle(), nullptr, nullptr, &now);
  }

  DWORD put(const std::wstring& output, bool over_old_file) {
    InterruptsHeld held;
    if (!over_old_file) {
      if (!MoveFileExW(name_.c_str(), output.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return GetLastError();
      }
    } else {
      const std::wstring folder = directory_of(output);
      const std::set<std::wstring> before = empty_replace_leftovers(folder);
      if (!ReplaceFileW(output.c_str(), name_.c_str(), nullptr, 0, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        remove_replace_leftovers(folder, before);
        return error;
      }
    }
    name_.clear();
    set_pending_temporary(nullptr);
    return ERROR_SUCCESS;
  }

  HandleFile file_;
  std::wstring name_;  // whole, while it has one
};

}  // namespace

void remove_stale_stages(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L".luvic-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const std::uint64_t now = ticks(now_time);
  do {
    if (!is_stage_name(found.cFileName) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      continue;
    }
    const std::uint64_t written = ticks(found.ftLastWriteTime);
    if (written + kStaleAge > now) continue;
    // Only a stage nobody holds open opens exclusively; it goes when it is closed.
    HANDLE stale =
        CreateFileW((directory + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (stale != INVALID_HANDLE_VALUE) CloseHandle(stale);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

Opened<Stage> make_stage_beside(const std::string& directory) {
  const std::wstring folder = full_path(wide_target_path(directory.empty() ? "." : directory));
  const std::wstring prefix = folder.ends_with(L'\\') ? folder : folder + L'\\';
  remove_stale_stages(prefix);
  InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = stage_name(prefix);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kStageSharing, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      set_pending_temporary(name.c_str());
      return std::make_unique<WindowsStage>(handle, std::move(name));
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error_from_code(error);
  }
  return last_error();
}

Opened<Stage> make_stage_apart() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return last_error();
  const std::wstring directory(folder, length);
  for (int attempt = 0; attempt < 100; ++attempt) {
    HANDLE handle = CreateFileW(
        stage_name(directory).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kStageSharing,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::make_unique<WindowsStage>(handle, L"");
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return about(error_from_code(error), directory);
    }
  }
  return last_error();
}

}  // namespace luvic
