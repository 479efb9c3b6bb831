// find_output_target, the facts of the file it finds, and predict_new_file.
#include "platform/posix/output_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/dos_lookup.hpp"
#include "platform/posix/output_directory.hpp"
#include "platform/posix/own_descriptor.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/settled_attributes.hpp"
#include "platform/posix/stage_files.hpp"
#include "platform/posix/system_features.hpp"
#include "platform/shared/dos_name.hpp"
#include "platform/shared/patience.hpp"

namespace luvic {

namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool in_own_groups(gid_t group) {
  if (group == getegid()) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// Extended attributes an ordinary owner may set on a new file: the user's own and the access
// control lists. Root may set all of them.
bool attributes_copyable(const std::string& path) {
  if (!kHasExtendedAttributes) return false;  // the old file's cannot even be known
  if (geteuid() == 0) return true;
  ssize_t size = list_attributes_settled(path.c_str(), nullptr, 0);
  if (size == 0 || (size < 0 && errno == ENOTSUP)) return true;  // none, or none supported
  if (size < 0) return false;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = list_attributes_settled(path.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
    if (!name.starts_with("user.") && !name.starts_with("system.posix_acl_")) return false;
    at += name.size() + 1;
  }
  return true;
}

// The file a dangling link names, as the link says: the run makes it, linked in whole.
// A link to a link is followed to the end of the chain, as the system follows it (40 links at
// the most): the file to make is the one the last link names.
std::string link_target(const std::string& link) {
  std::string at = link;
  for (int step = 0; step < 40; ++step) {
    char target[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) return at;
    const std::string to(target, static_cast<std::size_t>(n));
    at = to.starts_with('/') ? to : directory_of(at) + to;
  }
  return at;
}

// fstatat(2) of `name` in `directory` (links followed), looked at again while it stands for a
// file just renamed over (one with no link left), until the rename is through.
int stat_name(int directory, const char* name, struct stat& st) {
  int result = 0;
  patience::look_until_settled([&] {
    result = fstatat(directory, name, &st, 0);
    return result != 0 || st.st_nlink > 0;
  });
  return result;
}

// Whether the system refuses this user to open, as "> file" does, a regular file or FIFO that
// another user planted in a shared sticky directory (fs.protected_regular, fs.protected_fifos):
// the run lets the system judge that open, and the check says what it will judge.
bool kernel_protects_planted(const struct stat& directory, const struct stat& file, uid_t me) {
  if (file.st_uid == me || file.st_uid == directory.st_uid) return false;
  const char* setting = S_ISREG(file.st_mode)    ? "/proc/sys/fs/protected_regular"
                        : S_ISFIFO(file.st_mode) ? "/proc/sys/fs/protected_fifos"
                                                 : nullptr;
  if (setting == nullptr) return false;
  const int fd = open(setting, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char level = '0';
  const bool read_one = read(fd, &level, 1) == 1;
  close(fd);
  if (!read_one) return false;
  return (level >= '1' && (directory.st_mode & S_IWOTH)) ||
         (level >= '2' && (directory.st_mode & S_IWGRP));
}

// `path` is the name that led to it; empty for standard output itself.
OutputTarget descriptor_target(int fd, const std::string& path) {
  OutputTarget target;
  target.path = path;
  target.descriptor = fd;
  target.facts.exists = true;
  target.facts.regular = false;  // written as it goes, whatever file it is
  target.terminal = isatty(fd) == 1;
  target.shown = path.empty() ? "standard output" : path;
  struct stat st;
  if (fstat(fd, &st) == 0) target.stamp = stamp_of(st);
  return target;
}

// The links of the file `st` in `directory` that are the output's: a run that links its named
// stage in as a new output holds the stage's own name beside the output's for a moment, which
// is no hard link of the sysop's (its name proves it the stage's) and must not make the output
// look like one that a new file would split.
std::uint64_t output_links(int directory, const struct stat& st) {
  if (st.st_nlink != 2 || !S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_nlink);
  struct stat stage;
  const bool stage_beside =
      fstatat(directory, proven_stage_name(st).c_str(), &stage, AT_SYMLINK_NOFOLLOW) == 0 &&
      stage.st_dev == st.st_dev && stage.st_ino == st.st_ino;
  return stage_beside ? 1 : 2;
}

}  // namespace

FileStamp stamp_of(const struct stat& st) {
  FileStamp stamp;
  stamp.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    true};
  stamp.owner = st.st_uid;
  stamp.group = st.st_gid;
  stamp.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  stamp.links = static_cast<std::uint64_t>(st.st_nlink);
  stamp.regular = S_ISREG(st.st_mode);
  return stamp;
}

FileStamp stamp_of_entry(const OutputTarget& target) {
  struct stat st;
  if (stat_name(directory_fd(target), entry_name(target).c_str(), st) != 0) return {};
  FileStamp stamp = stamp_of(st);
  stamp.links = output_links(directory_fd(target), st);
  return stamp;
}

FileError directory_flags_refuse(int directory, bool links_new) {
  const FileFlags flags = file_flags(directory, ".");
  if (flags.immutable) return {FileErrorKind::refused, "The directory is immutable"};
  if (flags.append_only && !links_new) {
    return {FileErrorKind::refused, "The directory is append-only"};
  }
  return {};
}

namespace {

// A file gone from where the name led a moment ago: the name changed meanwhile, to be looked at
// again. Any other error is the system's answer.
FileError gone_or(int error_number) {
  FileError error = error_from_errno(error_number == ENOENT ? EAGAIN : error_number);
  if (error_number == ENOENT) error.kind = FileErrorKind::moved;
  return error;
}

// The file the name `found` leads to, followed as the system follows it for this user: the
// target's path, and `st` with facts.exists where there is a file. False, with facts.lookup,
// when it leads nowhere.
bool follow(const std::string& found, OutputTarget& target, struct stat& st) {
  target.named = found;
  target.path = found;
  struct stat entry;
  if (lstat(found.c_str(), &entry) != 0) return true;  // a new name
  // stat follows a link as the system does for this user: a link planted in a shared sticky
  // directory is refused here (fs.protected_symlinks) as it would be at the open.
  if (stat_name(AT_FDCWD, found.c_str(), st) != 0) {
    if (errno == ENOENT && S_ISLNK(entry.st_mode)) {
      target.dangling_link = true;
      target.path = link_target(found);
      return true;
    }
    target.facts.lookup = error_from_errno(errno);
    return false;
  }
  target.facts.exists = true;
  // A link to a regular file is replaced at the file's own name; a device or a FIFO is written
  // through the link itself.
  if (S_ISLNK(entry.st_mode) && S_ISREG(st.st_mode)) {
    char* real = realpath(found.c_str(), nullptr);
    if (real == nullptr) {
      target.facts.lookup = gone_or(errno);
      return false;
    }
    target.path = real;
    std::free(real);
  }
  return true;
}

// Opens the target's directory as its hold, which must hold what the name led to (`st`, where
// facts.exists): a directory of the path, or a link, may have been changed since the name was
// followed. False, with facts.lookup, when it cannot be opened or does not.
bool hold_directory(OutputTarget& target, const struct stat& st) {
  std::shared_ptr<const OutputDirectory> directory = open_output_directory(target.directory);
  if (!directory) {
    target.facts.lookup = error_from_errno(errno);
    return false;
  }
  target.hold = directory;
  struct stat here;
  if (stat_name(directory->fd(), entry_name(target).c_str(), here) != 0) {
    if (!target.facts.exists && errno == ENOENT) return true;
    target.facts.lookup = gone_or(errno);
    return false;
  }
  if (!target.facts.exists || here.st_dev != st.st_dev || here.st_ino != st.st_ino) {
    target.facts.lookup = {FileErrorKind::moved, "The name was changed meanwhile"};
    return false;
  }
  return true;
}

}  // namespace

OutputTarget find_output_target(const std::string& dos_name) {
  if (dos_name.empty()) return descriptor_target(STDOUT_FILENO, "");
  OutputTarget target;
  FoundPath found = find_for_creating(dos_name);
  if (found.error.failed()) {
    target.facts.lookup = found.error;
    target.shown = absolute_path(dos_name);
    return target;
  }
  if (const int fd = own_descriptor(found.path); fd >= 0) return descriptor_target(fd, found.path);
  struct stat st {};
  if (!follow(found.path, target, st)) {
    target.shown = absolute_path(found.path);
    return target;
  }
  target.directory = directory_of(target.path);
  target.shown = absolute_path(target.path);
  if (!hold_directory(target, st) || !target.facts.exists) return target;
  OutputFacts& facts = target.facts;
  target.stamp = stamp_of(st);
  target.stamp.links = output_links(directory_fd(target), st);
  facts.directory = S_ISDIR(st.st_mode);
  facts.regular = S_ISREG(st.st_mode);
  facts.write_bits = (st.st_mode & 0222) != 0;
  facts.links = static_cast<unsigned long>(target.stamp.links);
  return target;
}

FileError may_write(const OutputTarget& target) {
  const int dir = directory_fd(target);
  const std::string name = entry_name(target);
  if (faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0) return error_from_errno(errno);
  // In a shared sticky directory the system refuses this user to open, as "> file" does, a
  // regular file or FIFO that another user planted: the check says what the open will judge.
  struct stat holder;
  struct stat st;
  if (fstat(dir, &holder) == 0 && (holder.st_mode & S_ISVTX) &&
      stat_name(dir, name.c_str(), st) == 0 && kernel_protects_planted(holder, st, geteuid())) {
    return error_from_errno(EACCES);
  }
  return {};
}

bool owner_keepable(const OutputTarget& target) {
  const uid_t me = geteuid();
  return me == 0 ||
         (target.stamp.owner == me && in_own_groups(static_cast<gid_t>(target.stamp.group)));
}

bool sticky_refuses(const OutputTarget& target) {
  const uid_t me = geteuid();
  struct stat holder;
  return me != 0 && me != target.stamp.owner && fstat(directory_fd(target), &holder) == 0 &&
         (holder.st_mode & S_ISVTX) && me != holder.st_uid;
}

bool attributes_keepable(const OutputTarget& target) {
  return attributes_copyable(path_through_directory(target, entry_name(target)));
}

FileError unchangeable(const OutputTarget& target) {
  const FileFlags flags = file_flags(directory_fd(target), entry_name(target).c_str());
  if (flags.append_only) return {FileErrorKind::refused, "The file is append-only"};
  if (flags.immutable) return {FileErrorKind::refused, "The file is immutable"};
  return {};
}

FileError predict_new_file(const OutputTarget& target, bool links_new) {
  const int directory = directory_fd(target);
  if (FileError closed = directory_flags_refuse(directory, links_new); closed.failed()) {
    return closed;
  }
  if (faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) return error_from_errno(errno);
  struct statvfs fs;
  if (fstatvfs(directory, &fs) == 0) {
    if (fs.f_flag & ST_RDONLY) return error_from_errno(EROFS);
    if (fs.f_favail == 0 && fs.f_files != 0) return error_from_errno(ENOSPC);
  }
  return {};
}

}  // namespace luvic
