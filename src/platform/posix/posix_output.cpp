// The output's ways into place: a new file renamed over the old one, the old one overwritten
// under a lock, or a device written as it goes.
#include "platform/posix/posix_output.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/buffered_output.hpp"
#include "platform/posix/early_writeback.hpp"
#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/output_target.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"
#include "platform/temporary_file_name.hpp"

namespace luvic {

namespace {

constexpr std::size_t kOutputBufferSize = BufferedOutput::kBufferSize;
// How long an output written in place waits for another run's lock.
constexpr auto kLockPatience = std::chrono::seconds(10);

mode_t process_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// An output whose bytes go to a file descriptor.
class DescriptorOutput : public BufferedOutput {
 protected:
  using BufferedOutput::fail;
  bool fail(int error_number) { return fail(error_from_errno(error_number)); }
  FileError send_to_system(std::string_view bytes) override {
    if (!write_all(fd_, bytes.data(), bytes.size())) return error_from_errno(errno);
    start_writeback(fd_, written_, written_ + bytes.size());
    return {};
  }

  int fd_ = -1;
};

// Standard output, a device or a FIFO: there is nothing to replace.
class DirectOutput final : public DescriptorOutput {
 public:
  DirectOutput(int fd, bool owned, std::string path) : owned_(owned) {
    fd_ = fd;
    path_ = std::move(path);
  }
  ~DirectOutput() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  bool commit() override {
    if (!flush()) return false;
    if (!owned_) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || fail(errno);
  }

 private:
  bool owned_;
};

// A short name of our own in `directory`, whatever the length of the output's name.
std::string temporary_name(const std::string& directory) {
  static std::uint64_t state = 0;
  if (state == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
            0x9E3779B97F4A7C15ULL;
  }
  return directory + temporary_file_name(state);
}

// Where the new text is made before it is put in place: an unnamed file where the system has
// them, else a new name only this user may read.
struct Stage {
  int fd = -1;
  std::string name;  // empty when unnamed
  FileError error;
};

bool unnamed_files_linkable() {
  if (!kHasUnnamedTemporary) return false;
  // An unnamed file is given its name through /proc.
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  return linkable;
}

// Makes the stage in `directory`. `keep_name` is false when the stage is never linked anywhere:
// its name is then removed at once.
Stage make_stage(const std::string& directory, bool keep_name) {
  Stage stage;
  if (kHasUnnamedTemporary && (!keep_name || unnamed_files_linkable())) {
    stage.fd = retry_open(directory.c_str(), kUnnamedTemporaryFlag | O_RDWR, 0666);
    if (stage.fd >= 0) return stage;
    // Where the system or the file system has no unnamed files, a named one will do; any other
    // failure is the directory's answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
      stage.error = error_from_errno(errno);
      return stage;
    }
  }
  InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(directory);
    stage.fd = retry_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (stage.fd >= 0) {
      if (keep_name) {
        stage.name = name;
        set_pending_temporary(stage.name.c_str());
      } else {
        unlink(name.c_str());
      }
      return stage;
    }
    if (errno != EEXIST) break;
  }
  stage.error = error_from_errno(errno);
  return stage;
}

// The system's temporary directory, for a text that cannot be made beside the output.
std::string temporary_directory() {
  const char* directory = std::getenv("TMPDIR");
  std::string path = directory && directory[0] == '/' ? directory : "/tmp";
  if (!path.ends_with('/')) path += '/';
  return path;
}

// Copies `size` bytes of `from` at `offset` to `to` at the same offset.
bool copy_range(int from, int to, off_t offset, std::uint64_t size, std::string& buffer) {
  buffer.resize(kOutputBufferSize);
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
    ssize_t n = pread(from, buffer.data(), want, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    if (!write_all(to, buffer.data(), static_cast<std::size_t>(n), offset)) return false;
    offset += n;
    size -= static_cast<std::uint64_t>(n);
  }
  return true;
}

// Takes the lock that other runs writing this file in place take too.
FileError lock(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return error_from_errno(errno);
    if (std::chrono::steady_clock::now() >= deadline) {
      return {FileErrorKind::busy, "Locked by another program for too long"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

// Overwrites `target` with the stage's `size` bytes and cuts it to that length, under the lock
// and with interrupts held. Bytes past the old end go first: a file system that is full or a
// size limit then fails before any old byte is touched, and the old length is restored.
FileError overwrite(int target, int stage, std::uint64_t size, std::string& buffer) {
  if (FileError locked = lock(target); locked.failed()) return locked;
  InterruptsHeld held;
  struct stat st;
  if (fstat(target, &st) != 0) return error_from_errno(errno);
  const std::uint64_t old_size = static_cast<std::uint64_t>(st.st_size);
  if (size > old_size &&
      !copy_range(stage, target, static_cast<off_t>(old_size), size - old_size, buffer)) {
    const int error_number = errno;
    if (ftruncate(target, static_cast<off_t>(old_size)) != 0) {
      // The old bytes are whole all the same; only the length may show the attempt.
    }
    return error_from_errno(error_number);
  }
  if (!copy_range(stage, target, 0, std::min(size, old_size), buffer)) {
    return error_from_errno(errno);
  }
  if (size < old_size && ftruncate(target, static_cast<off_t>(size)) != 0) {
    return error_from_errno(errno);
  }
  if (sync_data(target) != 0) return error_from_errno(errno);
  return {};
}

// Copies the old file's extended attributes to the new one: its access control lists included.
FileError copy_attributes(const std::string& from, int to) {
  ssize_t size = list_attributes(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? FileError{} : error_from_errno(errno);
  std::vector<char> names(static_cast<std::size_t>(size));
  size = list_attributes(from.c_str(), names.data(), names.size());
  if (size < 0) return error_from_errno(errno);
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::char_traits<char>::length(name) + 1;
    ssize_t length = get_attribute(from.c_str(), name, nullptr, 0);
    if (length < 0) return error_from_errno(errno);
    value.resize(static_cast<std::size_t>(length));
    length = get_attribute(from.c_str(), name, value.data(), value.size());
    if (length < 0) return error_from_errno(errno);
    if (set_attribute(to, name, value.data(), static_cast<std::size_t>(length)) != 0) {
      return error_from_errno(errno);
    }
  }
  return {};
}

// A failure that says the new file cannot stand in for the old one, where writing the old one
// in place still can: a sticky directory, an owner, a group or an attribute not ours to give.
bool replacing_refused(const FileError& error) {
  return error.kind == FileErrorKind::refused || error.kind == FileErrorKind::other;
}

// The new text made in a stage file and put in place at commit: renamed over the old file
// (replace), or copied over it under a lock (in place). Given up, the stage disappears and the
// old file is as it was.
class StagedOutput final : public DescriptorOutput {
 public:
  // `made_target`: the output is an empty file this run made through a link, to be removed again
  // when the run gives up.
  StagedOutput(OutputTarget target, OutputWay way, bool made_target)
      : target_(std::move(target)), way_(way), made_target_(made_target) {
    path_ = absolute_path(target_.path);
  }
  ~StagedOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (target_fd_ >= 0) ::close(target_fd_);
    if (!stage_name_.empty()) {
      unlink(stage_name_.c_str());
      set_pending_temporary(nullptr);
    }
    struct stat now;
    if (made_target_ && !committed_ && stat(target_.path.c_str(), &now) == 0 &&
        now.st_dev == target_.st.st_dev && now.st_ino == target_.st.st_ino && now.st_size == 0) {
      unlink(target_.path.c_str());
    }
  }

  // Makes the stage (and opens the old file, to write it in place); the buffers are reserved.
  // A replace whose directory takes no new file turns into a write in place where the rules let
  // it, and the way taken is decided again.
  FileError start() {
    if (way_ == OutputWay::replace) {
      Stage stage = make_stage(target_.directory, true);
      if (!stage.error.failed()) return take(stage);
      target_.facts.new_file = stage.error;
      OutputPlan again = decide_output(target_.facts);
      if (again.way != OutputWay::in_place) return again.error;
      way_ = OutputWay::in_place;
    }
    if (FileError opened = open_target(); opened.failed()) return opened;
    Stage stage = make_stage(temporary_directory(), false);
    if (stage.error.failed()) return stage.error;
    return take(stage);
  }

  bool commit() override {
    if (!flush()) return false;
    if (way_ == OutputWay::replace) {
      FileError replaced = replace();
      if (!replaced.failed()) return committed_ = true;
      // The old file stays; where it may be written, the complete text goes in there instead.
      if (!target_.facts.exists || !replacing_refused(replaced)) return fail(replaced);
      if (FileError opened = open_target(); opened.failed()) return fail(replaced);
    }
    if (FileError written = overwrite(target_fd_, fd_, written_, buffer_); written.failed()) {
      return fail(written);
    }
    return committed_ = true;
  }

 private:
  FileError take(const Stage& stage) {
    fd_ = stage.fd;
    stage_name_ = stage.name;
    return {};
  }

  FileError open_target() {
    target_fd_ = retry_open(target_.path.c_str(), O_WRONLY);
    return target_fd_ < 0 ? error_from_errno(errno) : FileError{};
  }

  // Gives the new file what the old one had: owner, group, mode and extended attributes; a new
  // output gets the mode the umask leaves.
  FileError keep_metadata() {
    if (!target_.facts.exists) {
      if (!stage_name_.empty() && fchmod(fd_, 0666 & ~process_umask()) != 0) {
        return error_from_errno(errno);
      }
      return {};
    }
    const struct stat& old = target_.st;
    if (fchown(fd_, old.st_uid, old.st_gid) != 0) return error_from_errno(errno);
    if (fchmod(fd_, old.st_mode & 07777) != 0) return error_from_errno(errno);
    return copy_attributes(target_.path, fd_);
  }

  FileError replace() {
    if (FileError kept = keep_metadata(); kept.failed()) return kept;
    if (sync_data(fd_) != 0) return error_from_errno(errno);
    InterruptsHeld held;
    if (kHasUnnamedTemporary && stage_name_.empty()) {
      // An unnamed file is given the output's name at once where there is no old file, else a
      // name of its own that the rename then moves over the old file.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (!target_.facts.exists &&
          linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {};
      }
      std::string name = temporary_name(target_.directory);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return error_from_errno(errno);
      }
      stage_name_ = name;
      set_pending_temporary(stage_name_.c_str());
    }
    if (rename(stage_name_.c_str(), target_.path.c_str()) != 0) return error_from_errno(errno);
    stage_name_.clear();
    set_pending_temporary(nullptr);
    return {};
  }

  OutputTarget target_;
  OutputWay way_;
  bool made_target_;
  bool committed_ = false;
  int target_fd_ = -1;
  std::string stage_name_;  // the stage's name while it has one
};

// A link to a file yet to be made: the system makes it through the link, only where it allows
// this user to follow the link. Made, it is an output like any other.
FileError make_link_target(const std::string& link) {
  int fd = retry_open(link.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return error_from_errno(errno);
  ::close(fd);
  return {};
}

OutputPlan plan(const OutputTarget& target) {
  OutputPlan decided = decide_output(target.facts);
  decided.path = target.path;
  return decided;
}

}  // namespace

Opened<OutputFile> open_standard_output(FileIdentity template_file) {
  struct stat st;
  if (template_file.known && fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) &&
      FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   true} == template_file) {
    return FileError{FileErrorKind::same_as_template, "Standard output is the template itself",
                     "standard output"};
  }
  return std::make_unique<DirectOutput>(STDOUT_FILENO, false, "standard output");
}

Opened<OutputFile> create_named_output(const std::string& dos_name) {
  OutputTarget target = examine_output(dos_name);
  const bool made_target = target.dangling_link;
  if (made_target) {
    if (FileError made = make_link_target(target.named); made.failed()) return made;
    target = examine_output(dos_name);
  }
  OutputPlan decided = plan(target);
  switch (decided.way) {
    case OutputWay::refuse:
      return about(decided.error, target.path.empty() ? dos_name : target.path);
    case OutputWay::direct: {
      // Non-blocking, so that a FIFO nobody reads is an error at once instead of a wait.
      int fd = retry_open(target.path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return about(error_from_errno(errno), target.path);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return std::make_unique<DirectOutput>(fd, true, absolute_path(target.path));
    }
    case OutputWay::replace:
    case OutputWay::in_place:
      break;
  }
  const std::string target_path = target.path;
  auto output = std::make_unique<StagedOutput>(std::move(target), decided.way, made_target);
  if (FileError started = output->start(); started.failed()) return about(started, target_path);
  return output;
}

OutputPlan plan_named_output(const std::string& dos_name) {
  OutputTarget target = examine_output(dos_name);
  if (!target.facts.lookup.failed()) target.facts.new_file = predict_new_file(target.directory);
  return plan(target);
}

}  // namespace luvic
