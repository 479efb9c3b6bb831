// WindowsOutputSystem: the output's files, stages and names on Windows.
#include "platform/windows/windows_output.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/shared/patience.hpp"
#include "platform/shared/temporary_file_name.hpp"
#include "platform/windows/handle_file.hpp"
#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/output_target.hpp"
#include "platform/windows/stage_files.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"
#include "platform/windows/windows_random.hpp"

namespace luvic {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

OutputTarget WindowsOutputSystem::find_output(std::string_view name) {
  return find_output_target(name);
}

FileError WindowsOutputSystem::may_write(const OutputTarget& target) {
  return luvic::may_write(target);
}

FileError WindowsOutputSystem::predict_new_file(const OutputTarget& target) {
  if (target.descriptor >= 0 || (!target.facts.regular && target.facts.exists)) return {};
  return luvic::predict_new_file(wide_target_path(target.directory));
}

Opened<Stage> WindowsOutputSystem::make_stage(const OutputTarget& target, StagePlace place) {
  return place == StagePlace::beside ? make_stage_beside(target.directory) : make_stage_apart();
}

Opened<SystemFile> WindowsOutputSystem::make_kept_file(const OutputTarget& target,
                                                       std::string& where) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return last_error();
  // Named after the output, with a tail no stage has: no clean-up of stages ever takes it.
  const std::wstring output = wide_target_path(target.path);
  const std::wstring file = output.substr(output.find_last_of(L"\\/") + 1);
  static std::uint64_t state = windows_random_seed() ^ 0x9E3779B97F4A7C15ULL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = std::wstring(folder, length) + file + L"." +
                              wide_from_cp437(temporary_file_name(state).substr(7, 10)) + L".old";
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      where = utf8_from_wide(name);
      return std::make_unique<HandleFile>(handle, true);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error_from_code(error);
  }
  return last_error();
}

Opened<SystemFile> WindowsOutputSystem::open_target(const OutputTarget& target) {
  if (target.descriptor >= 0) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A run started with no standard output at all writes into nothing, as into NUL.
    return std::make_unique<HandleFile>(out == INVALID_HANDLE_VALUE ? nullptr : out, false);
  }
  const std::wstring path = wide_target_path(target.path);
  if (!target.facts.regular) {
    HANDLE device = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return last_error();
    return std::make_unique<HandleFile>(device, true);
  }
  // Written in place, the old file is read too: its old text is kept until the new one is on
  // the disk.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return last_error();
  return std::make_unique<HandleFile>(file, true);
}

// The lock that other runs writing this file in place take too: the whole file.
FileError WindowsOutputSystem::lock(SystemFile& file) {
  HANDLE handle = static_cast<HandleFile&>(file).handle();
  const auto deadline = std::chrono::steady_clock::now() + patience::kLock;
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole)) {
      return {};
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return error_from_code(error);
    if (std::chrono::steady_clock::now() >= deadline) {
      return {FileErrorKind::busy, "Locked by another program for too long"};
    }
    std::this_thread::sleep_for(patience::kLockPause);
  }
}

FileStamp WindowsOutputSystem::stamp_now(const OutputTarget& target) {
  return stamp_of_path(wide_target_path(target.path));
}

// A new output's name is written through by MoveFileExW itself; Windows has no call that syncs
// a folder's entries as fsync does.
FileError WindowsOutputSystem::sync_directory(const OutputTarget&) { return {}; }

bool WindowsOutputSystem::same_file(const FileIdentity& a, const FileIdentity& b) {
  return luvic::same_file(a, b);
}

std::unique_ptr<InterruptHold> WindowsOutputSystem::hold_interrupts() {
  struct Held final : InterruptHold {
    InterruptsHeld held;
  };
  return std::make_unique<Held>();
}

}  // namespace luvic
