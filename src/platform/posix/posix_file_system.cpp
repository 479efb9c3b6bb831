// PosixFileSystem: opening by DOS name; the output is put in place by put_output over
// PosixOutputSystem.
#include "platform/posix/posix_file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/dos_lookup.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/shared/dos_name.hpp"
#include "platform/shared/put_output.hpp"

namespace luvic {

// Files past 2 GiB and directories of large file systems need 64-bit offsets and inode numbers,
// on a 32-bit system too (the build asks for them there); so do times past 2038 with glibc.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8);
#ifdef __GLIBC__
static_assert(sizeof(time_t) == 8);
#endif

namespace {

constexpr off_t kSequentialSize = 1 << 20;

// How much of a file that is not a regular file (a device, a FIFO, a pipe) is read at the most:
// /dev/zero or a program that never stops writing must not keep the run going, filling the disk
// with its output. No host's text comes near it.
constexpr std::uint64_t kMostFromAStream = std::uint64_t{64} << 20;

ReadResult read_some(int fd, std::span<std::uint8_t> into) {
  for (;;) {
    ssize_t n = read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n), {}};
    if (errno != EINTR) return {0, error_from_errno(errno)};
  }
}

// A file used after its close.
FileError closed_file(const std::string& path) { return about(error_from_errno(EBADF), path); }

FileIdentity identity_of(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

// An existing file opened for reading; a directory is not a file.
struct OpenedFd {
  int fd = -1;
  FileError error;
  std::string path;       // as found
  FileIdentity identity;  // of the file opened
  bool regular = false;   // a regular file, which ends
};

OpenedFd open_for_reading(std::string_view name) {
  FoundPath found = find_existing(dos_path(name));
  if (found.error.failed()) return {-1, about(found.error, dos_path(name)), "", {}};
  // Non-blocking, so that a FIFO with no writer cannot hold the run.
  int fd = retry_open(found.path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return {-1, about(error_from_errno(errno), found.path), "", {}};
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return {-1, about(error_from_errno(EISDIR), found.path), "", {}};
  }
  const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino), true};
  // Reads of a regular file never wait, whatever the flag says: two system calls saved per file.
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
  // A large file is read from start to end: the system may read further ahead of the program.
  // Not worth its call for the small files of most runs.
  if (S_ISREG(st.st_mode) && st.st_size >= kSequentialSize) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
#endif
  return {fd, {}, found.path, identity, S_ISREG(st.st_mode)};
}

class PosixInputFile final : public InputFile {
 public:
  // `regular`: a regular file, read to its end; any other file is read up to kMostFromAStream.
  PosixInputFile(int fd, bool owned, std::string path, bool regular)
      : fd_(fd),
        owned_(owned),
        path_(std::move(path)),
        left_(regular ? UINT64_MAX : kMostFromAStream) {}
  ~PosixInputFile() override { static_cast<void>(close()); }
  ReadResult read(std::span<std::uint8_t> into) override {
    if (fd_ < 0) return {0, closed_file(path_)};
    if (left_ == 0) {
      return {0, about({FileErrorKind::too_large, "It does not end (64 MiB read from it)"}, path_)};
    }
    if (into.size() > left_) into = into.first(static_cast<std::size_t>(left_));
    ReadResult got = read_some(fd_, into);
    if (got.error.failed()) got.error = about(std::move(got.error), path_);
    if (left_ != UINT64_MAX) left_ -= got.count;
    return got;
  }
  FileError seek(std::uint64_t offset) override {
    if (fd_ < 0) return closed_file(path_);
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
      return about(error_from_errno(errno), path_);
    }
    return {};
  }
  FileError close() override {
    if (fd_ < 0 || !owned_) return {};
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileError{} : about(error_from_errno(errno), path_);
  }
  FileIdentity identity() override { return identity_of(fd_); }

 private:
  int fd_;
  bool owned_;
  std::string path_;
  std::uint64_t left_;  // bytes that may still be read
};

class PosixRecordFile final : public RecordFile {
 public:
  PosixRecordFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixRecordFile() override { static_cast<void>(close()); }
  std::uint64_t size() override { return size_; }
  ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::size_t total = 0;
    while (fd_ >= 0 && total < into.size()) {
      ssize_t n =
          pread(fd_, into.data() + total, into.size() - total, static_cast<off_t>(offset + total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {total, error_from_errno(errno)};
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    return {total, {}};
  }
  FileError close() override {
    if (fd_ < 0) return {};
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileError{} : error_from_errno(errno);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace

Opened<InputFile> PosixFileSystem::open_text(std::string_view name) {
  if (name.empty()) {
    struct stat st;
    const bool regular = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    return std::make_unique<PosixInputFile>(STDIN_FILENO, false, "standard input", regular);
  }
  OpenedFd opened = open_for_reading(name);
  if (opened.fd < 0) return opened.error;
  output_system_.spare(opened.identity);
  return std::make_unique<PosixInputFile>(opened.fd, true, opened.path, opened.regular);
}

Opened<RecordFile> PosixFileSystem::open_records(std::string_view name) {
  OpenedFd opened = open_for_reading(name);
  if (opened.fd < 0) return opened.error;
  output_system_.spare(opened.identity);
  struct stat st;
  fstat(opened.fd, &st);
  std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<PosixRecordFile>(opened.fd, size);
}

Opened<OutputFile> PosixFileSystem::create_output(std::string_view name,
                                                  FileIdentity template_file) {
  return create_output_file(output_system_, name, template_file);
}

OutputPlan PosixFileSystem::plan_output(std::string_view name) {
  return plan_output_file(output_system_, name);
}

std::string PosixFileSystem::locate(std::string_view name) {
  if (name.empty()) return std::string();
  return find_existing(dos_path(name)).path;
}

}  // namespace luvic
