// examine_output and predict_new_file.
#include "platform/posix/output_target.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/posix/dos_lookup.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/system_features.hpp"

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
  if (geteuid() == 0) return true;
  ssize_t size = list_attributes(path.c_str(), nullptr, 0);
  if (size <= 0) return true;  // none, or none supported
  std::vector<char> names(static_cast<std::size_t>(size));
  size = list_attributes(path.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
    if (!name.starts_with("user.") && !name.starts_with("system.posix_acl_")) return false;
    at += name.size() + 1;
  }
  return true;
}

// The file a dangling link names, as the link says; the system makes it when the run writes.
std::string link_target(const std::string& link) {
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return link;
  std::string to(target, static_cast<std::size_t>(n));
  return to.starts_with('/') ? to : directory_of(link) + to;
}

}  // namespace

OutputTarget examine_output(const std::string& dos_name) {
  OutputTarget target;
  OutputFacts& facts = target.facts;
  FoundPath found = find_for_creating(dos_name);
  if (found.error.failed()) {
    facts.lookup = found.error;
    return target;
  }
  target.named = found.path;
  target.path = found.path;
  struct stat entry;
  if (lstat(found.path.c_str(), &entry) == 0) {
    // stat follows a link as the system does for this user: a link planted in a shared sticky
    // directory is refused here (fs.protected_symlinks) as it would be at the open.
    if (stat(found.path.c_str(), &target.st) == 0) {
      facts.exists = true;
      // A link to a regular file is replaced at the file's own name; a device or a FIFO is
      // written through the link itself (/dev/stdout names no file to rename over).
      if (S_ISLNK(entry.st_mode) && S_ISREG(target.st.st_mode)) {
        char* real = realpath(found.path.c_str(), nullptr);
        if (real == nullptr && errno != ENOENT) {
          facts.lookup = error_from_errno(errno);
          return target;
        }
        if (real == nullptr) {
          // A file with no name left (standard output's, removed): nothing to rename over, so
          // it is written as it goes, like a device.
          target.nameless = true;
        } else {
          target.path = real;
          std::free(real);
        }
        // The link may have been changed since the system followed it: the name found by hand
        // must still be the file the system found.
        struct stat again;
        if (!target.nameless &&
            (stat(target.path.c_str(), &again) != 0 || again.st_dev != target.st.st_dev ||
             again.st_ino != target.st.st_ino)) {
          facts.lookup = error_from_errno(EAGAIN);
          return target;
        }
      }
    } else if (errno == ENOENT && S_ISLNK(entry.st_mode)) {
      target.dangling_link = true;
      target.path = link_target(found.path);
    } else {
      facts.lookup = error_from_errno(errno);
      return target;
    }
  }
  target.directory = directory_of(target.path);
  if (!facts.exists) return target;

  const struct stat& st = target.st;
  facts.directory = S_ISDIR(st.st_mode);
  facts.regular = S_ISREG(st.st_mode) && !target.nameless;
  facts.write_bits = (st.st_mode & 0222) != 0;
  if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    facts.writable = error_from_errno(errno);
  }
  facts.links = static_cast<unsigned long>(st.st_nlink);
  const uid_t me = geteuid();
  facts.owner_kept = me == 0 || (st.st_uid == me && in_own_groups(st.st_gid));
  if (facts.regular) facts.attributes_kept = attributes_copyable(target.path);
  struct stat directory;
  if (stat(target.directory.c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX) && me != 0 &&
      me != st.st_uid && me != directory.st_uid) {
    facts.sticky_refuses = true;
  }
  return target;
}

FileError predict_new_file(const std::string& directory) {
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return error_from_errno(errno);
  }
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) == 0) {
    if (fs.f_flag & ST_RDONLY) return error_from_errno(EROFS);
    if (fs.f_favail == 0 && fs.f_files != 0) return error_from_errno(ENOSPC);
  }
  return {};
}

}  // namespace luvic
