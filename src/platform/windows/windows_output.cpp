// The output's ways into place on Windows: a new file that ReplaceFileW (or, for a new output,
// MoveFileExW) puts over the old one, the old one overwritten under a lock, or a device written
// as it goes.
#include "platform/windows/windows_output.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/buffered_output.hpp"
#include "platform/temporary_file_name.hpp"
#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/output_target.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"
#include "platform/windows/windows_random.hpp"

namespace luvic {

namespace {

constexpr std::size_t kOutputBufferSize = BufferedOutput::kBufferSize;
// How long an output written in place waits for another run's lock.
constexpr auto kLockPatience = std::chrono::seconds(10);
// How long putting a file in place waits for another program (a virus scanner, an indexer)
// that holds the old file for a moment.
constexpr auto kSharingPatience = std::chrono::seconds(2);

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An output whose bytes go to a handle.
class HandleOutput : public BufferedOutput {
 protected:
  FileError send_to_system(std::string_view bytes) override {
    if (handle_ != nullptr && !write_all(handle_, bytes)) return last_error();
    return {};
  }

  HANDLE handle_ = nullptr;  // where the bytes go; null: nowhere (no standard output at all)
};

// Standard output or a device: there is nothing to replace.
class DirectOutput final : public HandleOutput {
 public:
  DirectOutput(HANDLE handle, bool owned, std::string path) : owned_(owned) {
    handle_ = handle;
    path_ = std::move(path);
  }
  ~DirectOutput() override {
    if (owned_ && handle_ != nullptr) CloseHandle(handle_);
  }
  bool commit() override {
    if (!flush()) return false;
    if (!owned_ || handle_ == nullptr) return true;
    HANDLE handle = handle_;
    handle_ = nullptr;
    return CloseHandle(handle) || fail(last_error());
  }

 private:
  bool owned_;
};

// A short name of our own in `directory`, whatever the length of the output's name.
std::wstring temporary_name(const std::wstring& directory) {
  static std::uint64_t state = 0;
  if (state == 0) state = windows_random_seed() ^ 0x9E3779B97F4A7C15ULL;
  return directory + wide_from_cp437(temporary_file_name(state));
}

// Where the new text is made before it is put in place.
struct Stage {
  OwnedHandle handle;
  std::wstring name;  // empty for a stage that disappears by itself when closed
  FileError error;
};

// A new file in `directory`. `keep_name`: it is to be put in place under the output's name, so
// an interrupt must find it; otherwise it goes when its handle closes, however the run ends.
Stage make_stage(const std::wstring& directory, bool keep_name) {
  Stage stage;
  const DWORD access = GENERIC_READ | GENERIC_WRITE | (keep_name ? 0 : DELETE);
  const DWORD flags =
      keep_name ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;
  InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = temporary_name(directory);
    // Shared for deleting only, so that the interrupt handler can remove it while it is open.
    stage.handle = OwnedHandle(
        CreateFileW(name.c_str(), access, FILE_SHARE_DELETE, nullptr, CREATE_NEW, flags, nullptr));
    if (stage.handle) {
      if (keep_name) {
        stage.name = std::move(name);
        set_pending_temporary(stage.name.c_str());
      }
      return stage;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  stage.error = last_error();
  return stage;
}

// The system's folder for temporary files, for a text that cannot be made beside the output.
std::wstring temporary_directory() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return std::wstring(folder, length);
}

// Copies `size` bytes of `from` at `offset` to `to` at the same offset; false with the last
// error set.
bool copy_range(HANDLE from, HANDLE to, std::int64_t offset, std::uint64_t size,
                std::string& buffer) {
  buffer.resize(kOutputBufferSize);
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
    const ReadResult got =
        read_some(from, {reinterpret_cast<std::uint8_t*>(buffer.data()), want}, offset);
    if (got.failed) return false;
    if (got.count == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    if (!write_all(to, {buffer.data(), got.count}, offset)) return false;
    offset += static_cast<std::int64_t>(got.count);
    size -= got.count;
  }
  return true;
}

bool set_length(HANDLE file, std::uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Takes the lock that other runs writing this file in place take too: the whole file.
FileError lock(HANDLE file) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole)) {
      return {};
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return error_from_code(error);
    if (std::chrono::steady_clock::now() >= deadline) {
      return {FileErrorKind::busy, "Locked by another program for too long"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Overwrites `target` with the stage's `size` bytes and cuts it to that length, under the lock
// and with interrupts held. Bytes past the old end go first: a full disk then fails before any
// old byte is touched, and the old length is restored.
FileError overwrite(HANDLE target, HANDLE stage, std::uint64_t size, std::string& buffer) {
  if (FileError locked = lock(target); locked.failed()) return locked;
  InterruptsHeld held;
  LARGE_INTEGER old_length;
  if (!GetFileSizeEx(target, &old_length)) return last_error();
  const std::uint64_t old_size = static_cast<std::uint64_t>(old_length.QuadPart);
  if (size > old_size &&
      !copy_range(stage, target, static_cast<std::int64_t>(old_size), size - old_size, buffer)) {
    const FileError error = last_error();
    // The old bytes are whole all the same; only the length may show the attempt.
    set_length(target, old_size);
    return error;
  }
  if (!copy_range(stage, target, 0, std::min(size, old_size), buffer)) return last_error();
  if (size < old_size && !set_length(target, size)) return last_error();
  if (!FlushFileBuffers(target)) return last_error();
  return {};
}

// Errors that go away by themselves once another program lets go of the old file.
bool sharing_error(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// `put` (true when done) tried again while another program holds the file, for a moment.
template <typename Put>
DWORD retry_while_shared(Put put) {
  const auto deadline = std::chrono::steady_clock::now() + kSharingPatience;
  for (;;) {
    if (put()) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (!sharing_error(error) || std::chrono::steady_clock::now() >= deadline) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The new text made in a stage file and put in place at commit: ReplaceFileW over the old file
// (replace), or copied over it under a lock (in place). Given up, the stage disappears and the
// old file is as it was.
class StagedOutput final : public HandleOutput {
 public:
  StagedOutput(OutputTarget target, OutputWay way) : target_(std::move(target)), way_(way) {
    path_ = absolute_path(target_.path);
  }
  ~StagedOutput() override {
    stage_.reset();
    target_file_.reset();
    if (!stage_name_.empty()) {
      DeleteFileW(stage_name_.c_str());
      set_pending_temporary(nullptr);
    }
  }

  // Makes the stage (and opens the old file, to write it in place); the buffers are reserved.
  // A replace whose folder takes no new file turns into a write in place where the rules let
  // it, and the way taken is decided again.
  FileError start() {
    if (way_ == OutputWay::replace) {
      Stage stage = make_stage(target_.directory, true);
      if (!stage.error.failed()) return take(std::move(stage));
      target_.facts.new_file = stage.error;
      OutputPlan again = decide_output(target_.facts);
      if (again.way != OutputWay::in_place) return again.error;
      way_ = OutputWay::in_place;
    }
    if (FileError opened = open_target(); opened.failed()) return opened;
    Stage stage = make_stage(temporary_directory(), false);
    if (stage.error.failed()) return stage.error;
    return take(std::move(stage));
  }

  bool commit() override {
    if (!flush()) return false;
    if (way_ == OutputWay::replace) {
      const FileError replaced = replace();
      if (!replaced.failed()) return true;
      // The old file stays; where it may be written, the complete text goes in there instead.
      if (!target_.facts.exists || replaced.kind != FileErrorKind::refused || !reopen_stage() ||
          open_target().failed()) {
        return fail(replaced);
      }
    }
    if (FileError written = overwrite(target_file_.get(), stage_.get(), written_, buffer_);
        written.failed()) {
      return fail(written);
    }
    return true;
  }

 private:
  FileError take(Stage stage) {
    stage_ = std::move(stage.handle);
    handle_ = stage_.get();
    stage_name_ = std::move(stage.name);
    return {};
  }

  FileError open_target() {
    target_file_ = OwnedHandle(CreateFileW(target_.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return target_file_ ? FileError{} : last_error();
  }

  // The stage, closed for the replace that failed, open again to be copied from; it goes when
  // it is closed.
  bool reopen_stage() {
    stage_ = OwnedHandle(CreateFileW(stage_name_.c_str(), GENERIC_READ | DELETE, FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    handle_ = stage_.get();
    return static_cast<bool>(stage_);
  }

  // The stage, synced and closed, given the output's name: over the old file, whose attributes,
  // security and creation time ReplaceFileW carries over, or as a new file.
  FileError replace() {
    if (!FlushFileBuffers(stage_.get())) return last_error();
    if (!stage_.reset()) return last_error();
    handle_ = nullptr;
    InterruptsHeld held;
    // Whole paths: Wine's ReplaceFileW takes no others.
    const std::wstring stage_path = full_path(stage_name_);
    const std::wstring output_path = full_path(target_.path);
    const wchar_t* stage = stage_path.c_str();
    const wchar_t* output = output_path.c_str();
    DWORD error = ERROR_SUCCESS;
    if (target_.facts.exists) {
      error = retry_while_shared(
          [&] { return ReplaceFileW(output, stage, nullptr, 0, nullptr, nullptr) != 0; });
      // The old file has gone already and the new one kept its own name: it can only be moved.
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) error = ERROR_FILE_NOT_FOUND;
    }
    if (!target_.facts.exists || error == ERROR_FILE_NOT_FOUND) {
      error = retry_while_shared([&] {
        return MoveFileExW(stage, output, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      });
    }
    if (error != ERROR_SUCCESS) return error_from_code(error);
    stage_name_.clear();
    set_pending_temporary(nullptr);
    return {};
  }

  OutputTarget target_;
  OutputWay way_;
  OwnedHandle stage_;
  OwnedHandle target_file_;
  std::wstring stage_name_;  // the stage's name while it has one
};

OutputPlan plan(const OutputTarget& target) {
  OutputPlan decided = decide_output(target.facts);
  decided.path = utf8_from_wide(target.path);
  return decided;
}

}  // namespace

Opened<OutputFile> open_standard_output(FileIdentity template_file) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A run started with no standard output at all writes into nothing, as into NUL.
  if (out == INVALID_HANDLE_VALUE) out = nullptr;
  if (same_file(identity_of(out), template_file)) {
    return FileError{FileErrorKind::same_as_template, "Standard output is the template itself",
                     "standard output"};
  }
  return std::make_unique<DirectOutput>(out, false, "standard output");
}

Opened<OutputFile> create_named_output(const std::wstring& path) {
  OutputTarget target = examine_output(path);
  const OutputPlan decided = plan(target);
  switch (decided.way) {
    case OutputWay::refuse:
      return about(decided.error, target.path);
    case OutputWay::direct: {
      HANDLE device =
          CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      if (device == INVALID_HANDLE_VALUE) return about(last_error(), target.path);
      return std::make_unique<DirectOutput>(device, true, absolute_path(target.path));
    }
    case OutputWay::replace:
    case OutputWay::in_place:
      break;
  }
  const std::wstring target_path = target.path;
  auto output = std::make_unique<StagedOutput>(std::move(target), decided.way);
  if (FileError started = output->start(); started.failed()) return about(started, target_path);
  return output;
}

OutputPlan plan_named_output(const std::wstring& path) {
  OutputTarget target = examine_output(path);
  if (!target.facts.lookup.failed()) {
    target.facts.new_file = predict_new_file(target.directory);
  }
  return plan(target);
}

}  // namespace luvic
