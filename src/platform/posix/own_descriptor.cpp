// own_descriptor: the name's links followed one step at a time, each from the directory the system
// found for the step before.
#include "platform/posix/own_descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

// As many links as the system follows in one name.
constexpr int kMostLinks = 40;

// A directory open for looking names up in, closed with it.
class OpenDirectory {
 public:
  OpenDirectory() = default;
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  // Opens `path` from the directory open now (from the current one at first).
  bool open(const std::string& path) {
    const int from = fd_ >= 0 ? fd_ : AT_FDCWD;
    const int fd = retry_open_at(from, path.c_str(), kLookupOnlyDirectoryFlag | O_DIRECTORY);
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return fd_ >= 0;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

bool same_directory(const struct stat& a, const char* path) {
  struct stat b;
  return stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `directory` is one of the directories whose entries are the process's own descriptors.
bool lists_own_descriptors(int directory) {
  struct stat st;
  if (fstat(directory, &st) != 0) return false;
  return same_directory(st, "/proc/self/fd") || same_directory(st, "/proc/thread-self/fd") ||
         same_directory(st, "/dev/fd");
}

// The descriptor number `entry` is, or -1 when it is none.
int descriptor_number(const std::string& entry) {
  if (entry.empty() || entry.size() > 9 || (entry.size() > 1 && entry[0] == '0')) return -1;
  int fd = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

}  // namespace

int own_descriptor(const std::string& path) {
  // Most names meet none of the links that lead to open files: the system tells at once.
  if (magic_links_on_the_way(path.c_str()) == MagicLinks::none) return -1;
  OpenDirectory directory;
  std::string name = path;
  for (int step = 0; step <= kMostLinks; ++step) {
    const std::size_t slash = name.rfind('/');
    const std::string entry = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string parent = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    if (!directory.open(parent)) return -1;
    struct stat st;
    if (entry.empty() || fstatat(directory.fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return -1;
    }
    if (lists_own_descriptors(directory.fd())) {
      const int fd = descriptor_number(entry);
      return fd >= 0 && fcntl(fd, F_GETFD) >= 0 ? fd : -1;
    }
    if (!S_ISLNK(st.st_mode)) return -1;
    // The link's text, from the directory that holds it when it is relative.
    char next[PATH_MAX];
    const ssize_t n = readlinkat(directory.fd(), entry.c_str(), next, sizeof next - 1);
    if (n <= 0) return -1;
    name.assign(next, static_cast<std::size_t>(n));
  }
  return -1;
}

}  // namespace luvic
