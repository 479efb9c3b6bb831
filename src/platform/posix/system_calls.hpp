// The two system calls every file of the POSIX side makes alike: an open and a whole write,
// each retried when a signal interrupts it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace luvic {

// openat(2) with O_CLOEXEC and O_NOCTTY, so no file reaches another program or becomes the
// controlling terminal; -1 with errno set on failure. `directory` may be AT_FDCWD.
inline int retry_open_at(int directory, const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = openat(directory, path, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The same from the current directory.
inline int retry_open(const char* path, int flags, mode_t mode = 0) {
  return retry_open_at(AT_FDCWD, path, flags, mode);
}

// Writes all of `bytes` at the file's position (offset < 0) or at `offset`; false with errno set
// (ENOSPC where the system wrote nothing and said nothing).
inline bool write_all(int fd, const char* bytes, std::size_t size, off_t offset = -1) {
  while (size > 0) {
    ssize_t n = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

}  // namespace luvic
