// PosixFileSystem: opening by DOS name, and the output that replaces the old file whole.
#include "platform/posix/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dos_name.hpp"
#include "platform/posix/interrupt_cleanup.hpp"

namespace luvic {

namespace {

constexpr std::size_t kOutputBufferSize = 256 * 1024;
constexpr int kMaxLinkHops = 40;

bool entry_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> directory_entries(const std::string& directory) {
  std::vector<std::string> entries;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) entries.emplace_back(entry->d_name);
  closedir(dir);
  return entries;
}

std::vector<std::string> split_components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// `directory` + component, where `directory` is "" (the current one) or ends with "/".
std::string joined(const std::string& directory, const std::string& component) {
  return directory + component;
}

// Finds each component but the last `keep_last` ones ignoring case; gives the directory prefix
// built so far, or nothing.
std::optional<std::string> find_components(const std::vector<std::string>& parts,
                                           std::size_t count) {
  std::string prefix;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == "." || part == "..") {
      prefix += part + "/";
      continue;
    }
    std::string exact = joined(prefix, part);
    if (!entry_exists(exact)) {
      std::vector<std::string> entries = directory_entries(prefix);
      std::size_t match = match_dos_name(part, entries);
      if (match == std::string::npos) return std::nullopt;
      exact = joined(prefix, entries[match]);
    }
    prefix = exact + "/";
  }
  return prefix;
}

int retry_open(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ReadResult read_some(int fd, std::span<std::uint8_t> into) {
  for (;;) {
    ssize_t n = read(fd, into.data(), into.size());
    if (n >= 0) return {static_cast<std::size_t>(n), false};
    if (errno != EINTR) return {0, true};
  }
}

// Opens an existing entry for reading; a directory is not a file.
int open_for_reading(const ShortText& name) {
  std::optional<std::string> path = find_existing(dos_path(name));
  if (!path) return -1;
  // Non-blocking, so that a FIFO with no writer cannot hold the run.
  int fd = retry_open(path->c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  // Reads of a regular file never wait, whatever the flag says: two system calls saved per file.
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~PosixInputFile() override { close(); }
  ReadResult read(std::span<std::uint8_t> into) override {
    if (fd_ < 0) return {0, true};
    return read_some(fd_, into);
  }
  bool seek(std::uint64_t offset) override {
    return fd_ >= 0 && lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }
  bool close() override {
    if (fd_ < 0 || !owned_) return true;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
  bool owned_;
};

class PosixRecordFile final : public RecordFile {
 public:
  PosixRecordFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixRecordFile() override { close(); }
  std::uint64_t size() override { return size_; }
  ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    std::size_t total = 0;
    while (fd_ >= 0 && total < into.size()) {
      ssize_t n =
          pread(fd_, into.data() + total, into.size() - total, static_cast<off_t>(offset + total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {total, true};
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    return {total, false};
  }
  bool close() override {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Output through a buffer of the program's own; the bytes reach the file in large writes.
class BufferedOutput : public OutputFile {
 public:
  explicit BufferedOutput(int fd) : fd_(fd) { buffer_.reserve(kOutputBufferSize); }
  bool write(std::string_view bytes) override {
    if (failed_) return false;
    if (buffer_.size() + bytes.size() > kOutputBufferSize && !flush()) return false;
    if (bytes.size() >= kOutputBufferSize) {
      failed_ = !write_all(fd_, bytes.data(), bytes.size());
      return !failed_;
    }
    buffer_.append(bytes);
    return true;
  }
  bool flush() override {
    if (failed_) return false;
    failed_ = !write_all(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
  }

 protected:
  int fd_;
  bool failed_ = false;
  std::string buffer_;
};

// Standard output, a device, a FIFO, or a file that can only be written in place.
class DirectOutput final : public BufferedOutput {
 public:
  DirectOutput(int fd, bool owned) : BufferedOutput(fd), owned_(owned) {}
  ~DirectOutput() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  bool commit() override {
    if (!flush()) return false;
    if (!owned_) return true;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  bool owned_;
};

// A new file under a temporary name in the target's directory, renamed over the target once
// complete. Given up, it is removed and the target is untouched.
class ReplacingOutput final : public BufferedOutput {
 public:
  ReplacingOutput(int fd, std::string temporary, std::string target)
      : BufferedOutput(fd), temporary_(std::move(temporary)), target_(std::move(target)) {
    set_pending_temporary(temporary_.c_str());
  }
  ~ReplacingOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
      unlink(temporary_.c_str());
      set_pending_temporary(nullptr);
    }
  }
  bool commit() override {
    if (!flush()) return false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return false;
    if (!put_in_place()) return false;
    committed_ = true;
    set_pending_temporary(nullptr);
    return true;
  }

 private:
  // Swaps the new file in and then removes the old one. A plain rename over an existing file
  // makes ext4 start writing the new file's data out at once, which costs a small run more than
  // all the rest of its work; the swap gives the same result without that. Where the system
  // cannot swap (no old file, another file system), the rename is used.
  bool put_in_place() {
    if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      // The old file now has the temporary name. Should removing it fail, the new file is in
      // place all the same: the run has done its job.
      unlink(temporary_.c_str());
      return true;
    }
    return rename(temporary_.c_str(), target_.c_str()) == 0;
  }

  std::string temporary_;
  std::string target_;
  bool committed_ = false;
};

// Follows symbolic links from `path` to the name of the file they point to (which may not
// exist yet). Nothing on a loop or an unreadable link.
std::optional<std::string> follow_links(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return std::nullopt;
    std::string link(target, static_cast<std::size_t>(n));
    if (link.empty() || link[0] == '/') {
      path = link;
    } else {
      std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
  }
  return std::nullopt;
}

// Read-only as DOS meant it: no write permission for this process, or no write bit at all (which
// also holds for root, who could otherwise write anything).
bool may_write(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

int create_temporary(const std::string& target, std::string& temporary) {
  std::size_t slash = target.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                            (static_cast<unsigned long long>(getpid()) << 32);
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      suffix += kDigits[(seed >> 33) % 36];
    }
    temporary = directory + "." + base + ".luvic-" + suffix;
    int fd = retry_open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> find_existing(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (entry_exists(path)) return path;
  std::vector<std::string> parts = split_components(path);
  std::optional<std::string> found = find_components(parts, parts.size());
  if (!found) return std::nullopt;
  found->pop_back();  // the "/" after the last component
  return found;
}

std::optional<std::string> find_for_creating(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (entry_exists(path)) return path;
  std::vector<std::string> parts = split_components(path);
  std::optional<std::string> directory = find_components(parts, parts.size() - 1);
  if (!directory) return std::nullopt;
  const std::string& last = parts.back();
  if (last.empty()) return std::nullopt;
  std::vector<std::string> entries = directory_entries(*directory);
  std::size_t match = match_dos_name(last, entries);
  return *directory + (match == std::string::npos ? last : entries[match]);
}

std::unique_ptr<InputFile> PosixFileSystem::open_text(const ShortText& name) {
  if (name.empty()) return std::make_unique<PosixInputFile>(STDIN_FILENO, false);
  int fd = open_for_reading(name);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixInputFile>(fd, true);
}

std::unique_ptr<RecordFile> PosixFileSystem::open_records(const ShortText& name) {
  int fd = open_for_reading(name);
  if (fd < 0) return nullptr;
  struct stat st;
  fstat(fd, &st);
  std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<PosixRecordFile>(fd, size);
}

namespace {

// What create_output does with a name, decided before anything is created.
struct OutputPlan {
  enum Kind { refused, direct, replace } kind = refused;
  std::string target;  // the file written, links followed
  bool exists = false;
  struct stat st {};
};

OutputPlan plan_output(const ShortText& name) {
  OutputPlan plan;
  std::optional<std::string> named = find_for_creating(dos_path(name));
  if (!named) return plan;
  std::optional<std::string> target = follow_links(*named);
  if (!target) return plan;
  plan.target = *target;
  plan.exists = stat(target->c_str(), &plan.st) == 0;
  if (plan.exists && S_ISDIR(plan.st.st_mode)) return plan;
  if (plan.exists && !S_ISREG(plan.st.st_mode)) {
    plan.kind = OutputPlan::direct;
    return plan;
  }
  if (plan.exists && !may_write(plan.target, plan.st)) return plan;
  plan.kind = OutputPlan::replace;
  return plan;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<OutputFile> PosixFileSystem::create_output(const ShortText& name) {
  if (name.empty()) return std::make_unique<DirectOutput>(STDOUT_FILENO, false);
  OutputPlan plan = plan_output(name);
  if (plan.kind == OutputPlan::refused) return nullptr;
  if (plan.kind == OutputPlan::direct) {
    int fd = retry_open(plan.target.c_str(), O_WRONLY);
    return fd < 0 ? nullptr : std::make_unique<DirectOutput>(fd, true);
  }

  // An interrupt waits until the new temporary file is registered for removal.
  InterruptsHeld held;
  std::string temporary;
  int fd = create_temporary(plan.target, temporary);
  if (fd < 0) {
    // A directory that takes no new file: an existing file that may be written is written in
    // place.
    if (!plan.exists) return nullptr;
    fd = retry_open(plan.target.c_str(), O_WRONLY | O_TRUNC);
    return fd < 0 ? nullptr : std::make_unique<DirectOutput>(fd, true);
  }
  if (plan.exists) {
    fchmod(fd, plan.st.st_mode & 07777);
    if (geteuid() == 0 && fchown(fd, plan.st.st_uid, plan.st.st_gid) != 0) {
      // Keeping root's ownership is the lesser harm than failing the run.
    }
  }
  return std::make_unique<ReplacingOutput>(fd, temporary, plan.target);
}

std::string PosixFileSystem::locate_output(const ShortText& name) {
  if (name.empty()) return std::string();
  OutputPlan plan = plan_output(name);
  switch (plan.kind) {
    case OutputPlan::refused:
      return std::string();
    case OutputPlan::direct:
      return access(plan.target.c_str(), W_OK) == 0 ? plan.target : std::string();
    case OutputPlan::replace:
      // A new file in the directory, or else the existing file written in place.
      if (access(directory_of(plan.target).c_str(), W_OK | X_OK) == 0 || plan.exists) {
        return plan.target;
      }
      return std::string();
  }
  return std::string();
}

std::string PosixFileSystem::locate(const ShortText& name) {
  if (name.empty()) return std::string();
  return find_existing(dos_path(name)).value_or(std::string());
}

}  // namespace luvic
