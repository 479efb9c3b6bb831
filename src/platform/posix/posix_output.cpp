// PosixOutputSystem: the output's files, stages and names on a POSIX file system.
#include "platform/posix/posix_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/posix/early_writeback.hpp"
#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/output_directory.hpp"
#include "platform/posix/output_target.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/settled_attributes.hpp"
#include "platform/posix/stage_files.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"
#include "platform/shared/dos_name.hpp"
#include "platform/shared/patience.hpp"
#include "platform/shared/temporary_file_name.hpp"

namespace luvic {

namespace {

FileError last_error() { return error_from_errno(errno); }

// A descriptor of the side's; `owned` ones are closed with it.
class PosixFile : public SystemFile {
 public:
  // `whole_sync`: a sync covers the file's mode, owner and attributes as well as its data (a
  // stage's, which become the output's).
  PosixFile(int fd, bool owned, bool whole_sync = false)
      : fd_(fd), owned_(owned), whole_sync_(whole_sync) {}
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
  FileError sync() override {
    return (whole_sync_ ? fsync(fd_) : sync_data(fd_)) == 0 ? FileError{} : last_error();
  }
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
  bool whole_sync_;
  std::uint64_t appended_ = 0;  // bytes written at the end so far, for the early write-out
};

bool unnamed_files_linkable() {
  if (!kHasUnnamedTemporary) return false;
  // An unnamed file is given its name through /proc.
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  return linkable;
}

// Why the stage cannot be made like the old file: the system's refusal (not permitted, not
// supported), which writes the output in place, or any other failure, which is an I/O error.
FileError metadata_error() {
  const int error_number = errno;
  // EINVAL: an owner this user namespace cannot give (root in a container, a file of an
  // unmapped user), which the system does not keep here either.
  if (error_number == EPERM || error_number == EACCES || error_number == ENOTSUP ||
      error_number == EOPNOTSUPP || error_number == EINVAL) {
    return {FileErrorKind::refused, std::strerror(error_number)};
  }
  return error_from_errno(error_number);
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
      return remove_attribute(to, name.c_str()) == 0 ? FileError{} : metadata_error();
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
      return metadata_error();
    }
    return {};
  });
}

FileError changed_meanwhile() {
  return {FileErrorKind::other, "The file was changed by another program meanwhile"};
}

// A new file the stage may stand in for: another run's new output of this same output, made as
// this stage was (a plain file of this user's with one link and the stage's mode). A run that
// links its named stage in holds a second link until it removes the stage's name, a moment
// later: that moment is waited for, as long as a rename is (patience::kRenameThrough).
bool another_runs_new_output(int directory, const std::string& name, const struct stat& stage) {
  bool same_standing = false;
  patience::look_until_settled([&] {
    struct stat there {};
    const bool made_alike = fstatat(directory, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISREG(there.st_mode) && there.st_uid == stage.st_uid &&
                            there.st_gid == stage.st_gid &&
                            (there.st_mode & 07777) == (stage.st_mode & 07777);
    same_standing = made_alike && there.st_nlink == 1;
    // Two links are another run's moment between linking its stage in and dropping its name.
    return !made_alike || there.st_nlink != 2;
  });
  return same_standing;
}

// A stage: unnamed where the system has such files, else under its proven name, locked. It
// keeps its directory open, so that every later step is taken in that very directory.
class PosixStage final : public Stage {
 public:
  PosixStage(int fd, std::shared_ptr<const OutputDirectory> directory, NamedStage named,
             PendingFiles& pending)
      : fd_(fd),
        directory_(std::move(directory)),
        named_(std::move(named)),
        pending_(pending),
        file_(fd, false, true) {}
  ~PosixStage() override {
    drop_name();  // while the stage is open, to know its name is still the stage's
    if (fd_ >= 0) ::close(fd_);
  }

  FileError close() override {
    if (fd_ < 0) return {};
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileError{} : last_error();
  }

  // Owner and group first, then the attributes, then the mode: the stage (made 0600) is never
  // open to a group or a user the old file was not open to, not even for a moment.
  FileError keep_metadata(const OutputTarget& target) override {
    if (!target.facts.exists) return {};  // made with the mode a new file gets
    const FileStamp& old = target.stamp;
    struct stat st;
    if (fstat(fd_, &st) != 0) return last_error();
    if ((st.st_uid != old.owner || st.st_gid != old.group) &&
        fchown(fd_, static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0) {
      return metadata_error();
    }
    if (!kHasExtendedAttributes) {
      // No way to know the old file's access control lists here: the stage could not match.
      return {FileErrorKind::refused, "Attributes cannot be copied on this system"};
    }
    const std::string from = path_through_directory(target, entry_name(target));
    if (FileError copied = copy_attributes(from, fd_); copied.failed()) return copied;
    if (fstat(fd_, &st) != 0) return last_error();
    if ((st.st_mode & 07777) != old.mode && fchmod(fd_, static_cast<mode_t>(old.mode)) != 0) {
      return metadata_error();
    }
    return {};
  }

  // put_output closes the stage once it has the name: a failing close is then told apart.
  FileError take_name(const OutputTarget& target) override { return name_it(target); }

  int descriptor() const { return fd_; }

 private:
  SystemFile& file() override { return file_; }

  // Removes the stage's own name, while it is still the stage's.
  void drop_name() {
    if (named_.name.empty()) return;
    struct stat mine;
    struct stat there;
    if (fd_ < 0 || (fstat(fd_, &mine) == 0 &&
                    fstatat(directory(), named_.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                    mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)) {
      unlinkat(directory(), named_.name.c_str(), 0);
    }
    forget_name();
  }
  void forget_name() {
    pending_.release(named_.slot);
    named_.slot = -1;
    named_.name.clear();
  }

  FileError name_it(const OutputTarget& target) {
    InterruptsHeld held;
    const std::string name = entry_name(target);
    // A new output is linked in: the link fails where a file took the name meanwhile, instead
    // of replacing it, and an append-only directory takes it.
    if (!target.facts.exists) return link_new(name);
    if (named_.name.empty() && !name_unnamed_stage(fd_, directory(), named_, pending_)) {
      return last_error();
    }
    return rename_over(name);
  }

  // Renames the stage's own name over `name`, only while that name is still the stage's: another
  // user who may write the directory could have put a file of theirs under it, which would then
  // take the output's name.
  FileError rename_over(const std::string& name) {
    struct stat mine;
    struct stat named;
    if (fstat(fd_, &mine) != 0) return last_error();
    if (fstatat(directory(), named_.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != mine.st_dev || named.st_ino != mine.st_ino) {
      return changed_meanwhile();
    }
    if (renameat(directory(), named_.name.c_str(), directory(), name.c_str()) != 0) {
      return last_error();
    }
    forget_name();
    return {};
  }

  FileError link_new(const std::string& name) {
    int linked;
    if (named_.name.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      linked = linkat(AT_FDCWD, self.c_str(), directory(), name.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      linked = linkat(directory(), named_.name.c_str(), directory(), name.c_str(), 0);
      if (linked != 0 && errno != EEXIST) {
        // A file system without hard links (FAT): renamed, after making sure nothing took the
        // name.
        struct stat there;
        if (fstatat(directory(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
          errno = EEXIST;
        } else {
          return rename_over(name);
        }
      }
    }
    if (linked != 0) {
      if (errno != EEXIST) return last_error();
      // Another run making the same new output got there first: its file is replaced as an old
      // output would be. Any other file that took the name is another program's.
      struct stat mine;
      if (fstat(fd_, &mine) != 0) return last_error();
      if (!another_runs_new_output(directory(), name, mine)) return changed_meanwhile();
      if (named_.name.empty() && !name_unnamed_stage(fd_, directory(), named_, pending_)) {
        return last_error();
      }
      return rename_over(name);
    }
    drop_name();
    return {};
  }

  int directory() const { return directory_->fd(); }

  int fd_;
  std::shared_ptr<const OutputDirectory> directory_;  // where it was made, held open
  NamedStage named_;                                  // the stage's own name, while it has one
  PendingFiles& pending_;
  PosixFile file_;
};

// The mode a stage is made with: a new output's final mode (the umask and a default access
// control list apply), so that no change is needed on a file system that allows none; 0600
// where it is to become a copy of an old file, whose owner, group and mode it gets next.
mode_t stage_mode(const OutputTarget& target) { return target.facts.exists ? 0600 : 0666; }

FileError about_directory(FileError error, const std::string& directory) {
  if (error.failed() && error.path.empty()) error.path = absolute_path(directory);
  return error;
}

// Sets `size` bytes of room aside for `fd`'s later writes (Linux keeps the file's length; the
// plain way makes it that long): 0, or the errno (ENOSPC, EDQUOT) of a file system that has not
// that room. Where the system cannot set room aside, the writes tell.
int reserve_room([[maybe_unused]] int fd, [[maybe_unused]] std::uint64_t size) {
  if (size == 0) return 0;
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(FALLOC_FL_KEEP_SIZE)
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? errno : 0;
#elif defined(_POSIX_ADVISORY_INFO) && _POSIX_ADVISORY_INFO > 0
  const int error_number = posix_fallocate(fd, 0, static_cast<off_t>(size));
  return error_number == ENOSPC || error_number == EDQUOT || error_number == EFBIG ? error_number
                                                                                   : 0;
#else
  return 0;
#endif
}

// A stage in the open `directory`, with `room` bytes set aside.
Opened<Stage> make_stage_in(const std::shared_ptr<const OutputDirectory>& directory, mode_t mode,
                            bool keep_name, PendingFiles& pending, std::uint64_t room = 0) {
  std::unique_ptr<PosixStage> stage;
  if (kHasUnnamedTemporary && (!keep_name || unnamed_files_linkable())) {
    const int fd = retry_open_at(directory->fd(), ".", kUnnamedTemporaryFlag | O_RDWR, mode);
    if (fd >= 0) {
      // Locked, as a named stage is, for the moment it has a name before the rename.
      lock_for_writing(fd);
      stage = std::make_unique<PosixStage>(fd, directory, NamedStage{}, pending);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
      // Where the system or the file system has no unnamed files, a named one will do; any
      // other failure is the directory's answer.
      return last_error();
    }
  }
  if (!stage) {
    NamedStage named = make_named_stage(directory->fd(), mode, keep_name, pending);
    if (named.error.failed()) return named.error;
    const int fd = named.fd;
    stage = std::make_unique<PosixStage>(fd, directory, std::move(named), pending);
  }
  if (const int error_number = reserve_room(stage->descriptor(), room); error_number != 0) {
    return error_from_errno(error_number);
  }
  return stage;
}

// An apart stage in `path` (ending with "/") with room for `size` bytes set aside.
Opened<Stage> make_apart_stage(const std::string& path, std::uint64_t size, PendingFiles& pending,
                               std::span<const FileIdentity> spared) {
  std::shared_ptr<const OutputDirectory> directory = open_output_directory(path);
  if (!directory) return last_error();
  // Where a stage apart has a name for a moment (no unnamed files here), a run that died then
  // left its draft here.
  remove_stale_stages(directory->fd(), spared);
  return make_stage_in(directory, 0600, false, pending, size);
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

// FUSE file systems (bindfs --chmod-deny, say) and network shares answer a chmod or chown as
// their own rules or their server decide, which nothing short of trying tells.
bool PosixOutputSystem::metadata_may_be_refused(const OutputTarget& target) {
  return file_system_decides_metadata(directory_fd(target));
}

// Linux lists the trusted.* attributes to root alone: another user's replace cannot keep them.
bool PosixOutputSystem::attributes_unseen(const OutputTarget&) {
  return kHasExtendedAttributes && geteuid() != 0;
}

FileError PosixOutputSystem::unchangeable(const OutputTarget& target) {
  return luvic::unchangeable(target);
}

FileError PosixOutputSystem::predict_new_file(const OutputTarget& target) {
  if (target.descriptor >= 0 || (!target.facts.regular && target.facts.exists)) return {};
  return luvic::predict_new_file(target, !target.facts.exists && unnamed_files_linkable());
}

void PosixOutputSystem::spare(FileIdentity input) {
  if (input.known) spared_.push_back(input);
}

Opened<Stage> PosixOutputSystem::make_stage(const OutputTarget& target, StagePlace place) {
  if (place == StagePlace::apart) {
    // The old text is kept apart: room for it is set aside at once, so that a $TMPDIR too full
    // or too small for it is passed over for /tmp before the old file is touched.
    struct stat old;
    const std::uint64_t room =
        fstatat(directory_fd(target), entry_name(target).c_str(), &old, 0) == 0 &&
                S_ISREG(old.st_mode)
            ? static_cast<std::uint64_t>(old.st_size)
            : 0;
    std::vector<FileIdentity> spared = spared_;
    if (target.facts.exists) spared.push_back(target.stamp.identity);
    // A run that died having just linked its stage in as a new output left the stage's name as
    // a second link of the output, which a run writing it in place removes too. Only the first
    // time: the second stage apart keeps the old text under the output's lock, which a process
    // loses by closing any descriptor of the file where locks are the process's, as opening and
    // closing that link in a sweep would.
    if (target.hold && !output_directory_swept_) {
      remove_stale_stages(directory_fd(target), spared);
      output_directory_swept_ = true;
    }
    const std::string directory = temporary_directory();
    Opened<Stage> stage = make_apart_stage(directory, room, pending_, spared);
    if (!stage && directory != "/tmp/") {
      Opened<Stage> in_tmp = make_apart_stage("/tmp/", room, pending_, spared);
      if (in_tmp) return in_tmp;
      stage.error = about_directory(stage.error, directory);
      stage.error.reason += " (and in /tmp: " + in_tmp.error.reason + ")";
      return stage;
    }
    if (!stage) stage.error = about_directory(stage.error, directory);
    return stage;
  }
  const auto* held = dynamic_cast<const OutputDirectory*>(target.hold.get());
  if (held == nullptr) return error_from_errno(EBADF);
  const std::shared_ptr<const OutputDirectory> directory(target.hold, held);
  const bool links_new = !target.facts.exists && unnamed_files_linkable();
  if (FileError closed = directory_flags_refuse(held->fd(), links_new); closed.failed()) {
    return closed;
  }
  // A run that was killed (or crashed) left its stage here under its own name; the run's own
  // files are never taken for one, whatever their names.
  std::vector<FileIdentity> spared = spared_;
  if (target.facts.exists) spared.push_back(target.stamp.identity);
  remove_stale_stages(held->fd(), spared);
  return make_stage_in(directory, stage_mode(target), true, pending_);
}

Opened<SystemFile> PosixOutputSystem::make_kept_file(const OutputTarget& target,
                                                     std::string& where) {
  // Named after the output, with a tail no stage has: no clean-up of stages ever takes it.
  static std::uint64_t state = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ULL ^
                               static_cast<std::uint64_t>(time(nullptr));
  const std::string path = target.path.substr(target.path.rfind('/') + 1);
  const std::string directory = temporary_directory();
  for (int attempt = 0; attempt < 100; ++attempt) {
    where = directory + path + "." + temporary_file_name(state).substr(7, 10) + ".old";
    const int fd = retry_open(where.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) return std::make_unique<PosixFile>(fd, true);
    if (errno != EEXIST) return about_directory(last_error(), directory);
  }
  return about_directory(last_error(), directory);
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
  const auto deadline = std::chrono::steady_clock::now() + patience::kLock;
  while (lock_for_writing(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return last_error();
    if (std::chrono::steady_clock::now() >= deadline) {
      return {FileErrorKind::busy, "Locked by another program for too long"};
    }
    std::this_thread::sleep_for(patience::kLockPause);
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
