// The Linux-only facilities the POSIX side uses where it may, and the plain POSIX way elsewhere.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

// An extra is used where the system has it and the build allows it: LUVIC_PORTABLE_POSIX leaves
// them all out, so that the plain ways are built and tested on Linux too.
#if defined(__linux__) && !defined(LUVIC_PORTABLE_POSIX)
#define LUVIC_LINUX_EXTRAS_ALLOWED 1
#else
#define LUVIC_LINUX_EXTRAS_ALLOWED 0
#endif

#if LUVIC_LINUX_EXTRAS_ALLOWED && __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#define LUVIC_HAS_EXTENDED_ATTRIBUTES 1
#else
#define LUVIC_HAS_EXTENDED_ATTRIBUTES 0
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(KIOCSOUND) && defined(KDGKBTYPE)
#define LUVIC_HAS_CONSOLE_TONE 1
#else
#define LUVIC_HAS_CONSOLE_TONE 0
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(O_TMPFILE)
#define LUVIC_HAS_UNNAMED_TEMPORARY 1
#else
#define LUVIC_HAS_UNNAMED_TEMPORARY 0
#endif
// fdatasync and clock_nanosleep are POSIX options that not every system has (macOS has neither).
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
#define LUVIC_HAS_DATA_SYNC 1
#else
#define LUVIC_HAS_DATA_SYNC 0
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(_POSIX_CLOCK_SELECTION) && _POSIX_CLOCK_SELECTION > 0
#define LUVIC_HAS_CLOCK_SLEEP 1
#else
#define LUVIC_HAS_CLOCK_SLEEP 0
#endif
// Linux's sync_file_range, which starts a file's write-out without waiting for it.
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(SYNC_FILE_RANGE_WRITE)
#define LUVIC_HAS_EARLY_WRITEBACK 1
#else
#define LUVIC_HAS_EARLY_WRITEBACK 0
#endif

namespace luvic {

// New files with no name until they are whole (O_TMPFILE), named through /proc/self/fd; else
// the new text is made under a temporary name that only its owner may read.
inline constexpr bool kHasUnnamedTemporary = LUVIC_HAS_UNNAMED_TEMPORARY;
#if LUVIC_HAS_UNNAMED_TEMPORARY
inline constexpr int kUnnamedTemporaryFlag = O_TMPFILE;
#else
inline constexpr int kUnnamedTemporaryFlag = 0;  // never passed to open
#endif

// Linux's extended-attribute calls, which give a replacing file the old one's attributes and
// access control lists; other systems' calls differ, and there none are copied.
inline constexpr bool kHasExtendedAttributes = LUVIC_HAS_EXTENDED_ATTRIBUTES;

// Whether `fd` is a Linux virtual console, whose PC speaker sounds a tone; elsewhere the tone is
// the terminal's bell.
inline bool is_virtual_console([[maybe_unused]] int fd) {
#if LUVIC_HAS_CONSOLE_TONE
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
#else
  return false;
#endif
}

// Sounds a virtual console's speaker at the PC timer's `divisor` (0: silence); async-signal-safe.
inline bool console_tone([[maybe_unused]] int fd, [[maybe_unused]] unsigned long divisor) {
#if LUVIC_HAS_CONSOLE_TONE
  return ioctl(fd, KIOCSOUND, divisor) == 0;
#else
  return false;
#endif
}

// The file's data on the disk: fdatasync, else fsync, which writes the times as well.
inline int sync_data(int fd) {
#if LUVIC_HAS_DATA_SYNC
  return fdatasync(fd);
#else
  return fsync(fd);
#endif
}

// Sleeps the whole of `left` whatever signals arrive: on the monotonic clock where the system
// sleeps on a chosen clock, else with nanosleep.
inline void sleep_in_full(struct timespec left) {
#if LUVIC_HAS_CLOCK_SLEEP
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
#else
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
#endif
}

// Linux's extended-attribute calls on a path and on a descriptor; where there are none, each
// fails with ENOTSUP, as on a file system without attributes.
inline ssize_t list_attributes([[maybe_unused]] const char* path, [[maybe_unused]] char* names,
                               [[maybe_unused]] std::size_t size) {
#if LUVIC_HAS_EXTENDED_ATTRIBUTES
  return listxattr(path, names, size);
#else
  errno = ENOTSUP;
  return -1;
#endif
}

inline ssize_t get_attribute([[maybe_unused]] const char* path, [[maybe_unused]] const char* name,
                             [[maybe_unused]] void* value, [[maybe_unused]] std::size_t size) {
#if LUVIC_HAS_EXTENDED_ATTRIBUTES
  return getxattr(path, name, value, size);
#else
  errno = ENOTSUP;
  return -1;
#endif
}

inline int set_attribute([[maybe_unused]] int fd, [[maybe_unused]] const char* name,
                         [[maybe_unused]] const void* value, [[maybe_unused]] std::size_t size) {
#if LUVIC_HAS_EXTENDED_ATTRIBUTES
  return fsetxattr(fd, name, value, size, 0);
#else
  errno = ENOTSUP;
  return -1;
#endif
}

}  // namespace luvic
