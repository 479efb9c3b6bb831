// PosixOutputSystem: the output's files, stages and names on a POSIX file system.
#include "platform/posix/posix_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/dos_name.hpp"
#include "platform/patience.hpp"
#include "platform/posix/early_writeback.hpp"
#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/output_directory.hpp"
#include "platform/posix/output_target.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/settled_attributes.hpp"
#include "platform/posix/stage_files.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

FileError last_error() { return error_from_errno(errno); }

// A descriptor of the side's; `owned` ones are closed with it.
class PosixFile : public SystemFile {
 public:
  PosixFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~PosixFile() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  FileError write(std::string_view bytes) override {
    if (!write_all(fd_, bytes.data(), bytes.size())) return last_error();
    start_writeback(fd_, appended_, appended_ + bytes.size());
    appended_ += bytes.size();
    return {};
  }
  FileError write_at(std::uint64_t offset, std::string_view bytes) override {
    return write_all(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ? FileError{}
                                                                                  : last_error();
  }
  FileError read_at(std::uint64_t offset, std::span<std::uint8_t> into,
                    std::size_t& count) override {
    for (;;) {
      const ssize_t n = pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
      if (n >= 0) {
        count = static_cast<std::size_t>(n);
        return {};
      }
      if (errno != EINTR) return last_error();
    }
  }
  FileError length(std::uint64_t& bytes) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return last_error();
    bytes = static_cast<std::uint64_t>(st.st_size);
    return {};
  }
  FileError set_length(std::uint64_t bytes) override {
    return ftruncate(fd_, static_cast<off_t>(bytes)) == 0 ? FileError{} : last_error();
  }
  FileError sync() override { return sync_data(fd_) == 0 ? FileError{} : last_error(); }
  FileStamp stamp() override {
    struct stat st;
    return fstat(fd_, &st) == 0 ? stamp_of(st) : FileStamp{};
  }
  FileError close() override {
    if (!owned_ || fd_ < 0) return {};
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileError{} : last_error();
  }
  bool is_terminal() override { return isatty(fd_) == 1; }
  int descriptor() const { return fd_; }

 protected:
  int fd_;
  bool owned_;
  std::uint64_t appended_ = 0;  // bytes written at the end so far, for the early write-out
};

bool unnamed_files_linkable() {
  if (!kHasUnnamedTemporary) return false;
  // An unnamed file is given its name through /proc.
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  return linkable;
}

// Copies the old file's extended attributes to the stage, access control lists included, after
// removing those the stage got that the old file lacks (a directory's default access control
// list): the new file may be read by exactly whom the old one could. A security label is the
// system's to give.
FileError copy_attributes(const std::string& from, int to) {
  ssize_t size = list_attributes_settled(from.c_str(), nullptr, 0);
  if (size < 0 && errno != ENOTSUP) return last_error();
  std::vector<char> names(static_cast<std::size_t>(size > 0 ? size : 0));
  if (size > 0) size = list_attributes_settled(from.c_str(), names.data(), names.size());
  if (size < 0 && errno != ENOTSUP) return last_error();
  const std::string old_names(names.data(), static_cast<std::size_t>(size > 0 ? size : 0));
  auto each = [](std::string_view list, auto&& act) -> FileError {
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = list.find('\0', at);
      const std::string name(list.substr(at, end - at));
      at = end == std::string_view::npos ? list.size() : end + 1;
      if (FileError failed = act(name); failed.failed()) return failed;
    }
    return {};
  };
  ssize_t own = list_file_attributes(to, nullptr, 0);
  if (own > 0) {
    std::vector<char> own_names(static_cast<std::size_t>(own));
    own = list_file_attributes(to, own_names.data(), own_names.size());
    if (own < 0) return last_error();
    const std::string_view list(own_names.data(), static_cast<std::size_t>(own));
    FileError removed = each(list, [&](const std::string& name) -> FileError {
      if (name.starts_with("security.")) return {};
      if (old_names.find(name + '\0') == 0 ||
          old_names.find('\0' + name + '\0') != std::string::npos) {
        return {};
      }
      return remove_attribute(to, name.c_str()) == 0 ? FileError{} : last_error();
    });
    if (removed.failed()) return removed;
  }
  std::vector<char> value;
  return each(old_names, [&](const std::string& name) -> FileError {
    ssize_t length = get_attribute_settled(from.c_str(), name.c_str(), nullptr, 0);
    if (length < 0) return last_error();
    value.resize(static_cast<std::size_t>(length));
    length = get_attribute_settled(from.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0) return last_error();
    if (set_attribute(to, name.c_str(), value.data(), static_cast<std::size_t>(length)) != 0) {
      return last_error();
    }
    return {};
  });
}

// A stage: unnamed where the system has such files, else under a name of its own, locked. Its
// name is an entry of the directory it was made in, which it keeps open.
class PosixStage final : public Stage {
 public:
  PosixStage(int fd, std::string name, std::shared_ptr<const OutputDirectory> directory)
      : fd_(fd), name_(std::move(name)), directory_(std::move(directory)), file_(fd, false) {}
  ~PosixStage() override {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) {
      unlinkat(directory_->fd(), name_.c_str(), 0);
      set_pending_temporary(nullptr);
    }
  }

  FileError close() override {
    if (fd_ < 0) return {};
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileError{} : last_error();
  }

  FileError keep_metadata(const OutputTarget& target) override {
    if (!target.facts.exists) return {};  // made with the mode a new file gets
    const FileStamp& old = target.stamp;
    struct stat st;
    if (fstat(fd_, &st) != 0) return last_error();
    if ((st.st_uid != old.owner || st.st_gid != old.group) &&
        fchown(fd_, static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0) {
      return last_error();
    }
    const std::string from = path_through_directory(target, entry_name(target));
    if (FileError copied = copy_attributes(from, fd_); copied.failed()) return copied;
    if (fstat(fd_, &st) != 0) return last_error();
    if ((st.st_mode & 07777) != old.mode && fchmod(fd_, static_cast<mode_t>(old.mode)) != 0) {
      return last_error();
    }
    return {};
  }

  FileError take_name(const OutputTarget& target) override {
    FileError named = name_it(target);
    if (FileError closed = close(); !named.failed()) named = closed;
    return named;
  }

 private:
  SystemFile& file() override { return file_; }
  FileError name_it(const OutputTarget& target) {
    InterruptsHeld held;
    const int directory = directory_->fd();
    const std::string entry = entry_name(target);
    if (name_.empty()) {
      // An unnamed file is given the output's name at once where there is no old file, else a
      // name of its own that the rename then moves over the old file.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (!target.facts.exists &&
          linkat(AT_FDCWD, self.c_str(), directory, entry.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {};
      }
      std::string name = stage_name();
      if (linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return last_error();
      }
      name_ = std::move(name);
      set_pending_temporary(name_.c_str(), directory);
    }
    if (renameat(directory, name_.c_str(), directory, entry.c_str()) != 0) return last_error();
    name_.clear();
    set_pending_temporary(nullptr);
    return {};
  }

  int fd_;
  std::string name_;  // while it has one
  std::shared_ptr<const OutputDirectory> directory_;
  PosixFile file_;
};

// The mode a stage is made with: a new output's final mode (the umask applies), so that no
// change is needed on a file system that allows none; the old file's otherwise.
mode_t stage_mode(const OutputTarget& target) {
  if (!target.facts.exists) return 0666;
  return static_cast<mode_t>(target.stamp.mode & 0777) | 0600;
}

FileError about_directory(FileError error, const std::string& directory) {
  if (error.failed() && error.path.empty()) error.path = absolute_path(directory);
  return error;
}

Opened<Stage> make_stage_in(const std::shared_ptr<const OutputDirectory>& directory, mode_t mode,
                            bool keep_name) {
  if (kHasUnnamedTemporary && (!keep_name || unnamed_files_linkable())) {
    const int fd = retry_open_at(directory->fd(), ".", kUnnamedTemporaryFlag | O_RDWR, mode);
    if (fd >= 0) {
      // Locked, as a named stage is, for the moment it has a name before the rename.
      lock_for_writing(fd);
      return std::make_unique<PosixStage>(fd, "", directory);
    }
    // Where the system or the file system has no unnamed files, a named one will do; any other
    // failure is the directory's answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
      return last_error();
    }
  }
  NamedStage named = make_named_stage(directory->fd(), mode);
  if (named.error.failed()) return named.error;
  if (!keep_name) {
    unlinkat(directory->fd(), named.name.c_str(), 0);
    set_pending_temporary(nullptr);
    named.name.clear();
  }
  return std::make_unique<PosixStage>(named.fd, named.name, directory);
}

// A stage apart in the temporary `directory` (a path), private and unnamed.
Opened<Stage> make_stage_apart(const std::string& directory) {
  std::shared_ptr<const OutputDirectory> opened = open_output_directory(directory);
  if (!opened) return last_error();
  return make_stage_in(opened, 0600, false);
}

bool usable_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether the open `directory` is sticky and anybody may write it: there the system judges an
// open that may create (fs.protected_regular, fs.protected_fifos) as it would a shell's
// "> file".
bool in_shared_sticky_directory(int directory) {
  struct stat st;
  return fstat(directory, &st) == 0 && (st.st_mode & S_ISVTX) && (st.st_mode & (S_IWOTH | S_IWGRP));
}

// The system's temporary directory for a text staged apart: $TMPDIR where it is a usable
// directory given from the root, else /tmp. Ends with "/".
std::string temporary_directory() {
  const char* directory = std::getenv("TMPDIR");
  std::string path = directory && directory[0] == '/' ? directory : "";
  if (!path.empty() && !path.ends_with('/')) path += '/';
  if (path.empty() || !usable_directory(path)) path = "/tmp/";
  return path;
}

}  // namespace

OutputTarget PosixOutputSystem::find_output(std::string_view name) {
  return find_output_target(name.empty() ? std::string() : dos_path(name));
}

FileError PosixOutputSystem::may_write(const OutputTarget& target) {
  return luvic::may_write(target);
}

bool PosixOutputSystem::owner_keepable(const OutputTarget& target) {
  return luvic::owner_keepable(target);
}

bool PosixOutputSystem::sticky_refuses(const OutputTarget& target) {
  return luvic::sticky_refuses(target);
}

bool PosixOutputSystem::attributes_keepable(const OutputTarget& target) {
  return luvic::attributes_keepable(target);
}

FileError PosixOutputSystem::unchangeable(const OutputTarget& target) {
  return luvic::unchangeable(target);
}

FileError PosixOutputSystem::predict_new_file(const OutputTarget& target) {
  if (target.descriptor >= 0 || (!target.facts.regular && target.facts.exists)) return {};
  return luvic::predict_new_file(target);
}

FileError PosixOutputSystem::make_file(const OutputTarget& target) {
  InterruptsHeld held;
  const int fd = retry_open(target.named.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return last_error();
  struct stat st;
  if (fstat(fd, &st) == 0) made_ = stamp_of(st).identity;
  ::close(fd);
  set_pending_made_file(entry_name(target).c_str(), directory_fd(target));
  return {};
}

void PosixOutputSystem::unmake_file(const OutputTarget& target) {
  struct stat now;
  const int directory = directory_fd(target);
  const std::string entry = entry_name(target);
  if (made_.known && fstatat(directory, entry.c_str(), &now, 0) == 0 &&
      stamp_of(now).identity == made_ && now.st_size == 0) {
    unlinkat(directory, entry.c_str(), 0);
  }
  keep_made_file();
}

void PosixOutputSystem::keep_made_file() {
  made_ = {};
  set_pending_made_file(nullptr);
}

Opened<Stage> PosixOutputSystem::make_stage(const OutputTarget& target, StagePlace place) {
  if (place == StagePlace::apart) {
    const std::string directory = temporary_directory();
    Opened<Stage> stage = make_stage_apart(directory);
    // A $TMPDIR that takes no file (for root too, such as /proc) is passed over for /tmp.
    if (!stage && directory != "/tmp/") stage = make_stage_apart("/tmp/");
    if (!stage) stage.error = about_directory(stage.error, directory);
    return stage;
  }
  const auto* held = dynamic_cast<const OutputDirectory*>(target.hold.get());
  if (held == nullptr) return error_from_errno(EBADF);
  const std::shared_ptr<const OutputDirectory> directory(target.hold, held);
  if (FileError closed = directory_flags_refuse(held->fd()); closed.failed()) return closed;
  // A run that was killed (or crashed) left its stage here under its own name.
  remove_stale_stages(held->fd());
  return make_stage_in(directory, stage_mode(target), true);
}

Opened<SystemFile> PosixOutputSystem::open_target(const OutputTarget& target) {
  if (target.descriptor >= 0) return std::make_unique<PosixFile>(target.descriptor, false);
  // Written in place the old file is read too, to keep its old text until the new one is on the
  // disk; non-blocking, so that a FIFO nobody reads is an error at once instead of a wait.
  const int directory = directory_fd(target);
  const std::string entry = entry_name(target);
  const bool shared = in_shared_sticky_directory(directory);
  int flags = target.facts.regular ? O_RDWR : O_WRONLY | O_NONBLOCK;
  if (shared) flags |= O_CREAT;
  int fd = retry_open_at(directory, entry.c_str(), flags, 0600);
  if (fd < 0 && errno == EACCES && target.facts.regular) {
    fd = retry_open_at(directory, entry.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0600);
  }
  if (fd < 0) {
    const int error_number = errno;
    struct stat st;
    if (error_number == ENXIO && fstatat(directory, entry.c_str(), &st, 0) == 0 &&
        S_ISFIFO(st.st_mode)) {
      return FileError{FileErrorKind::no_reader, "No process reads this FIFO"};
    }
    return error_from_errno(error_number);
  }
  if (!target.facts.regular) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd, true);
}

FileError PosixOutputSystem::lock(SystemFile& file) {
  const int fd = static_cast<PosixFile&>(file).descriptor();
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (lock_for_writing(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return last_error();
    if (std::chrono::steady_clock::now() >= deadline) {
      return {FileErrorKind::busy, "Locked by another program for too long"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

FileStamp PosixOutputSystem::stamp_now(const OutputTarget& target) {
  return stamp_of_entry(target);
}

FileError PosixOutputSystem::sync_directory(const OutputTarget& target) {
  const auto* directory = dynamic_cast<const OutputDirectory*>(target.hold.get());
  if (directory == nullptr) return error_from_errno(EBADF);
  if (directory->sync_error() != 0) return error_from_errno(directory->sync_error());
  // Some file systems sync no directory (EINVAL): their names are as durable as they get.
  if (fsync(directory->fd()) == 0 || errno == EINVAL || errno == EROFS) return {};
  return last_error();
}

std::unique_ptr<InterruptHold> PosixOutputSystem::hold_interrupts() {
  struct Held final : InterruptHold {
    InterruptsHeld held;
  };
  return std::make_unique<Held>();
}

}  // namespace luvic
