// make_named_stage and remove_stale_stages.
#include "platform/posix/stage_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/posix_error.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"
#include "platform/temporary_file_name.hpp"

namespace luvic {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` is of the form temporary_file_name gives.
bool is_stage_name(const char* name) {
  const std::size_t length = std::strlen(name);
  return length == 21 && std::strncmp(name, ".luvic-", 7) == 0 &&
         std::strcmp(name + 17, ".tmp") == 0;
}

}  // namespace

std::string stage_name() {
  static std::uint64_t state = 0;
  if (state == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
            0x9E3779B97F4A7C15ULL;
  }
  return temporary_file_name(state);
}

void remove_stale_stages(int directory) {
  const int listed = retry_open_at(directory, ".", O_RDONLY | O_DIRECTORY);
  if (listed < 0) return;
  DIR* dir = fdopendir(listed);
  if (dir == nullptr) {
    close(listed);
    return;
  }
  const uid_t me = geteuid();
  while (const dirent* entry = readdir(dir)) {
    if (!is_stage_name(entry->d_name)) continue;
    const int fd = retry_open_at(directory, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held;
    struct stat named;
    // A live run holds its stage locked; only a dead one's can be locked here.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == me &&
        lock_for_writing(fd) == 0 &&
        fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(held, named)) {
      unlinkat(directory, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

NamedStage make_named_stage(int directory, mode_t mode) {
  NamedStage stage;
  InterruptsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stage_name();
    const int fd =
        retry_open_at(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      stage.error = error_from_errno(errno);
      return stage;
    }
    // Another run clearing stale stages may have taken it between the creation and the lock:
    // then it is not ours to keep.
    struct stat made;
    struct stat named;
    if (lock_for_writing(fd) != 0 || fstat(fd, &made) != 0 ||
        fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(made, named)) {
      close(fd);
      continue;
    }
    stage.fd = fd;
    stage.name = std::move(name);
    set_pending_temporary(stage.name.c_str(), directory);
    return stage;
  }
  stage.error = error_from_errno(EEXIST);
  return stage;
}

}  // namespace luvic
