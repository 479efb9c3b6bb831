// WindowsFileSystem: opening for reading; the output is put in place by put_output over
// WindowsOutputSystem.
#include "platform/windows/windows_file_system.hpp"

#include <windows.h>

#include "platform/shared/put_output.hpp"
#include "platform/shared/windows_name.hpp"
#include "platform/windows/console_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

// An existing file opened for reading; a folder is not a file. Others may go on reading,
// writing, even replacing it meanwhile, as they may on the other systems.
struct OpenedFile {
  OwnedHandle handle;
  FileError error;
};

// An existing file opened for reading; the name is one usable_windows_name takes.
OpenedFile open_for_reading(std::string_view name) {
  OpenedFile opened;
  const std::wstring path = wide_path(name);
  opened.handle = OwnedHandle(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (opened.handle) return opened;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    opened.error = about({FileErrorKind::is_directory, "Is a directory"}, path);
  } else {
    opened.error = about(error_from_code(error), path);
  }
  return opened;
}

// Standard input when the run has none at all: empty, as NUL would be.
HANDLE standard_input() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  return in == INVALID_HANDLE_VALUE ? nullptr : in;
}

class WindowsInputFile final : public InputFile {
 public:
  WindowsInputFile(HANDLE handle, bool owned, std::string path)
      : handle_(handle), owned_(owned), path_(std::move(path)) {}
  ~WindowsInputFile() override { static_cast<void>(close()); }
  ReadResult read(std::span<std::uint8_t> into) override {
    // No standard input at all reads as an empty one; a closed file fails.
    if (handle_ == nullptr) {
      return {0, owned_ ? about_this(error_from_code(ERROR_INVALID_HANDLE)) : FileError{}};
    }
    ReadResult got = read_some(handle_, into);
    got.error = about_this(std::move(got.error));
    return got;
  }
  FileError seek(std::uint64_t offset) override {
    if (handle_ == nullptr) return about_this(error_from_code(ERROR_INVALID_HANDLE));
    // A pipe or a console has no position to move.
    if (GetFileType(handle_) != FILE_TYPE_DISK) {
      return about_this(error_from_code(ERROR_SEEK_ON_DEVICE));
    }
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) return about_this(last_error());
    return {};
  }
  FileError close() override {
    if (handle_ == nullptr || !owned_) return {};
    HANDLE handle = handle_;
    handle_ = nullptr;
    if (CloseHandle(handle)) return {};
    return about_this(last_error());
  }
  FileIdentity identity() override { return identity_of(handle_); }

 private:
  FileError about_this(FileError error) const {
    if (error.failed()) error.path = path_;
    return error;
  }

  HANDLE handle_;
  bool owned_;
  std::string path_;
};

class WindowsRecordFile final : public RecordFile {
 public:
  WindowsRecordFile(OwnedHandle handle, std::uint64_t size)
      : handle_(std::move(handle)), size_(size) {}
  std::uint64_t size() override { return size_; }
  ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::size_t total = 0;
    while (handle_ && total < into.size()) {
      ReadResult got =
          read_some(handle_.get(), into.subspan(total), static_cast<std::int64_t>(offset + total));
      if (got.error.failed()) return {total, std::move(got.error)};
      if (got.count == 0) break;
      total += got.count;
    }
    return {total, {}};
  }
  FileError close() override { return handle_.reset() ? FileError{} : last_error(); }

 private:
  OwnedHandle handle_;
  std::uint64_t size_;
};

}  // namespace

// Refused before the system sees it, as the invalid name it is.
FileError WindowsFileSystem::invalid_name(std::string_view name) const {
  return about(error_from_code(ERROR_INVALID_NAME), typed_.path_of(name));
}

Opened<InputFile> WindowsFileSystem::open_text(std::string_view name) {
  if (name.empty()) {
    return std::make_unique<WindowsInputFile>(standard_input(), false, "standard input");
  }
  if (!usable_windows_name(name)) return invalid_name(name);
  OpenedFile opened = open_for_reading(name);
  if (!opened.handle) return opened.error;
  return std::make_unique<WindowsInputFile>(opened.handle.release(), true,
                                            absolute_path(wide_path(name)));
}

Opened<RecordFile> WindowsFileSystem::open_records(std::string_view name) {
  if (!usable_windows_name(name)) return invalid_name(name);
  OpenedFile opened = open_for_reading(name);
  if (!opened.handle) return opened.error;
  LARGE_INTEGER size{};
  if (GetFileType(opened.handle.get()) != FILE_TYPE_DISK ||
      !GetFileSizeEx(opened.handle.get(), &size)) {
    size.QuadPart = 0;
  }
  return std::make_unique<WindowsRecordFile>(std::move(opened.handle),
                                             static_cast<std::uint64_t>(size.QuadPart));
}

Opened<OutputFile> WindowsFileSystem::create_output(std::string_view name,
                                                    FileIdentity template_file) {
  if (!name.empty() && !usable_windows_name(name)) return invalid_name(name);
  return create_output_file(output_system_, name, template_file);
}

OutputPlan WindowsFileSystem::plan_output(std::string_view name) {
  if (!name.empty() && !usable_windows_name(name)) {
    return {OutputWay::refuse, "", "", invalid_name(name)};
  }
  return plan_output_file(output_system_, name);
}

Opened<OutputFile> WindowsFileSystem::create_text_output() { return luvic::create_text_output(); }

std::string WindowsFileSystem::locate(std::string_view name) {
  if (name.empty() || !usable_windows_name(name)) return std::string();
  const std::wstring path = wide_path(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::string();
  }
  return absolute_path(path);
}

}  // namespace luvic
