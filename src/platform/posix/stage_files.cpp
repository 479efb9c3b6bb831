// Stage files: drafts made and given their proven names, and a dead run's stages found and removed.
#include "platform/posix/stage_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/posix/posix_error.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"
#include "platform/shared/temporary_file_name.hpp"

namespace luvic {

namespace {

// A stage left unlocked (a file system without locks) is taken for a dead run's after a day: a
// run lasts seconds.
constexpr time_t kUnlockedStageAge = 24 * 60 * 60;

// Makes temporary files that stay locked while in use, and clears away those whose lock is free. A
// lock belongs to the open file, not to its name, so both the maker and the cleaner lock first and
// then compare device and inode of descriptor and path, to be sure the name still leads to the
// file they locked.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name of the stages' form for a new file, drawn afresh each time: not a proof by itself.
std::string draft_name() {
  static std::uint64_t state = 0;
  if (state == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
            0x9E3779B97F4A7C15ULL;
  }
  return temporary_file_name(state);
}

// Whether any process holds a lock on the open file `fd` (read-only suffices to ask); -1 where
// the file system keeps no locks.
int held_by_a_run(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
#if LUVIC_HAS_OPEN_FILE_LOCKS
  if (fcntl(fd, F_OFD_GETLK, &whole) != 0) return -1;
#else
  if (fcntl(fd, F_GETLK, &whole) != 0) return -1;
#endif
  return whole.l_type != F_UNLCK ? 1 : 0;
}

// A stage under its proven name. Its links may be two: the output's name, given by a link,
// and the stage's own, which the run was about to remove; the output keeps the text.
bool is_proven_stage(const char* name, const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink >= 1 && st.st_uid == geteuid() &&
         proven_stage_name(st) == name;
}

// A draft as make_named_stage makes it, before it has its proven name: empty, this user's, one
// link, and marked by the sticky bit, which no file of a user's has on a regular file (the
// system gives the bit no meaning there) and which the draft loses as it takes its name.
bool is_marked_draft(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() && st.st_size == 0 &&
         (st.st_mode & S_ISVTX) != 0;
}

bool stage_or_draft(const char* name, const struct stat& st) {
  return is_proven_stage(name, st) || is_marked_draft(st);
}

bool spared_file(const struct stat& st, std::span<const FileIdentity> spared) {
  for (const FileIdentity& file : spared) {
    if (file.known && file.device == static_cast<std::uint64_t>(st.st_dev) &&
        file.inode == static_cast<std::uint64_t>(st.st_ino)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string proven_stage_name(const struct stat& file) {
  // splitmix64 of the inode and the owner: every bit of both reaches every letter.
  std::uint64_t state = static_cast<std::uint64_t>(file.st_ino) ^
                        (static_cast<std::uint64_t>(file.st_uid) << 40) ^ 0x6C75766963ULL;
  state += 0x9E3779B97F4A7C15ULL;
  state = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ULL;
  state = (state ^ (state >> 27)) * 0x94D049BB133111EBULL;
  state ^= state >> 31;
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".luvic-";
  for (int i = 0; i < 10; ++i) {
    name += kDigits[state % 36];
    state /= 36;
  }
  return name + ".tmp";
}

bool name_unnamed_stage(int fd, int directory, NamedStage& stage, PendingFiles& pending) {
  struct stat made;
  if (fstat(fd, &made) != 0) return false;
  const std::string name = proven_stage_name(made);
  InterruptsHeld held;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return false;
  }
  stage.name = name;
  stage.slot = pending.hold(directory, name.c_str(), made);
  return true;
}

NamedStage make_named_stage(int directory, mode_t mode, bool keep_name, PendingFiles& pending) {
  NamedStage stage;
  InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string draft = draft_name();
    // Marked as a draft from the moment it exists, so that a later run can tell one a run left
    // when it died here from a file of the user's that is merely named like one.
    const int fd =
        openat(directory, draft.c_str(),
               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode | S_ISVTX);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      stage.error = error_from_errno(errno);
      return stage;
    }
    struct stat made;
    if (fstat(fd, &made) != 0) {
      stage.error = error_from_errno(errno);
      unlinkat(directory, draft.c_str(), 0);
      close(fd);
      return stage;
    }
    if (!keep_name) {
      // Apart, the stage needs no name at all: gone the moment it was made.
      unlinkat(directory, draft.c_str(), 0);
      stage.fd = fd;
      return stage;
    }
    // Locked before it has a name that proves it a stage, so no other run takes it for a dead
    // one's; a file system without locks (ENOLCK, say) goes without.
    lock_for_writing(fd);
    const std::string name = proven_stage_name(made);
    struct stat taken;
    // Only by a chance of 1 in 36^10 is the name taken (then by another stage: a new draft).
    const bool free_name = fstatat(directory, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0;
    if (!free_name || renameat(directory, draft.c_str(), directory, name.c_str()) != 0) {
      const int error_number = errno;
      unlinkat(directory, draft.c_str(), 0);  // no file made here is left behind
      close(fd);
      // Taken by another run's sweep before it was locked: a new draft.
      if (!free_name || error_number == ENOENT) continue;
      stage.error = error_from_errno(error_number);
      return stage;
    }
    // Under its proven name it is a draft no more: the mode it was made with, unmarked.
    if ((made.st_mode & S_ISVTX) && fchmod(fd, made.st_mode & 0777) != 0) {
      stage.error = error_from_errno(errno);
      unlinkat(directory, name.c_str(), 0);
      close(fd);
      return stage;
    }
    stage.fd = fd;
    stage.name = name;
    stage.slot = pending.hold(directory, name.c_str(), made);
    return stage;
  }
  stage.error = error_from_errno(EEXIST);
  return stage;
}

void remove_stale_stages(int directory, std::span<const FileIdentity> spared) {
  const int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = fdopendir(listed);
  if (dir == nullptr) {
    close(listed);
    return;
  }
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, ".luvic-", 7) != 0 || std::strlen(name) != 21) continue;
    // Only a plain file of this user's is ever opened: opening a device or a FIFO can act.
    struct stat entry_stat;
    if (fstatat(directory, name, &entry_stat, AT_SYMLINK_NOFOLLOW) != 0 ||
        !stage_or_draft(name, entry_stat)) {
      continue;
    }
    const int fd =
        openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held;
    struct stat named;
    // A file of the run's own keeps its last name; a stage's own name beside another of the
    // same file (the run died having just linked it in as the output) goes, and the file stays.
    if (fstat(fd, &held) == 0 && stage_or_draft(name, held) &&
        (!spared_file(held, spared) || (held.st_nlink >= 2 && is_proven_stage(name, held)))) {
      const int locked = held_by_a_run(fd);
      const bool stale = locked == 0 || (locked < 0 && now - held.st_mtime > kUnlockedStageAge &&
                                         now - held.st_ctime > kUnlockedStageAge);
      // Still the same file under the name at the moment it goes.
      if (stale && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_file(held, named)) {
        unlinkat(directory, name, 0);
      }
    }
    close(fd);
  }
  closedir(dir);
}

}  // namespace luvic
