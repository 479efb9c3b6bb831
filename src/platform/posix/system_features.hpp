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
// Extended attributes (access control lists among them) have no plain POSIX way: a build that
// leaves the extras out still uses Linux's own calls, and a system without them keeps none
// (there an output with attributes is written in place).
#if defined(__linux__) && __has_include(<sys/vfs.h>)
#include <sys/vfs.h>
#endif
#if defined(__linux__) && __has_include(<sys/xattr.h>)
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
#if LUVIC_LINUX_EXTRAS_ALLOWED && __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(FS_IOC_GETFLAGS) && defined(FS_IMMUTABLE_FL)
#define LUVIC_HAS_FILE_FLAGS 1
#else
#define LUVIC_HAS_FILE_FLAGS 0
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(F_OFD_SETLK)
#define LUVIC_HAS_OPEN_FILE_LOCKS 1
#else
#define LUVIC_HAS_OPEN_FILE_LOCKS 0
#endif
// Linux's openat2, which can refuse to follow the links of /proc that lead to an open file.
#if LUVIC_LINUX_EXTRAS_ALLOWED && __has_include(<linux/openat2.h>) && __has_include(<sys/syscall.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(RESOLVE_NO_MAGICLINKS) && defined(SYS_openat2)
#define LUVIC_HAS_RESOLVE_FLAGS 1
#else
#define LUVIC_HAS_RESOLVE_FLAGS 0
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

// What Linux's file attributes (chattr) say of the file or directory `name` in `directory` ("."
// for the directory itself): +i lets nothing change it, +a lets it only grow (a directory: take
// new entries only). Elsewhere, neither.
struct FileFlags {
  bool immutable = false;
  bool append_only = false;
};
inline FileFlags file_flags([[maybe_unused]] int directory, [[maybe_unused]] const char* name) {
  FileFlags flags;
#if LUVIC_HAS_FILE_FLAGS
  int fd = openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return flags;
  int bits = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &bits) == 0) {
    flags.immutable = (bits & FS_IMMUTABLE_FL) != 0;
    flags.append_only = (bits & FS_APPEND_FL) != 0;
  }
  close(fd);
#endif
  return flags;
}

// Whether the file system holding the open `directory` answers a chmod or chown by rules of its
// own or its server's (FUSE, SMB, NFS), so that only trying tells whether a new file there can be
// given an old one's owner and mode. Linux tells the file system's kind; elsewhere, never.
inline bool file_system_decides_metadata([[maybe_unused]] int directory) {
#if defined(__linux__) && __has_include(<sys/vfs.h>)
  struct statfs fs;
  if (fstatfs(directory, &fs) != 0) return false;
  constexpr unsigned long kFuse = 0x65735546, kSmb = 0x517B, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42,
                          kNfs = 0x6969;
  const auto kind = static_cast<unsigned long>(fs.f_type);
  return kind == kFuse || kind == kSmb || kind == kCifs || kind == kSmb2 || kind == kNfs;
#else
  return false;
#endif
}

// A directory opened only to look names up in it, where the system has such descriptors
// (Linux's O_PATH): it needs no right to read the directory, but cannot be synced.
#if LUVIC_LINUX_EXTRAS_ALLOWED && defined(O_PATH)
inline constexpr int kLookupOnlyDirectoryFlag = O_PATH;
#else
inline constexpr int kLookupOnlyDirectoryFlag = 0;  // none: a directory is opened for reading
#endif

// Whether following `path` meets one of the links of /proc that lead to an open file rather
// than to a name (/proc/PID/fd/N, /proc/PID/cwd): none, met, or unknown where the system cannot
// tell (no openat2: an older Linux, another system).
enum class MagicLinks { none, met, unknown };
inline MagicLinks magic_links_on_the_way([[maybe_unused]] const char* path) {
#if LUVIC_HAS_RESOLVE_FLAGS
  struct open_how how {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    close(static_cast<int>(fd));
    return MagicLinks::none;
  }
  // A name that leads nowhere before any such link leads to no open file either.
  if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return MagicLinks::none;
  // ELOOP is such a link (or a loop of plain ones); ENOSYS, EPERM and the like, no answer.
  return errno == ELOOP ? MagicLinks::met : MagicLinks::unknown;
#else
  return MagicLinks::unknown;
#endif
}

// A write lock on the whole file, which only a descriptor open for writing can take: held by
// the open file itself where Linux has such locks (so no other descriptor of this process
// shares it), else by the process. Fails with EAGAIN or EACCES while another holds it.
inline int lock_for_writing(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
#if LUVIC_HAS_OPEN_FILE_LOCKS
  return fcntl(fd, F_OFD_SETLK, &whole);
#else
  return fcntl(fd, F_SETLK, &whole);
#endif
}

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

inline ssize_t list_file_attributes([[maybe_unused]] int fd, [[maybe_unused]] char* names,
                                    [[maybe_unused]] std::size_t size) {
#if LUVIC_HAS_EXTENDED_ATTRIBUTES
  return flistxattr(fd, names, size);
#else
  errno = ENOTSUP;
  return -1;
#endif
}

inline int remove_attribute([[maybe_unused]] int fd, [[maybe_unused]] const char* name) {
#if LUVIC_HAS_EXTENDED_ATTRIBUTES
  return fremovexattr(fd, name);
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
