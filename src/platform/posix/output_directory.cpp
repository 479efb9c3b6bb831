// OutputDirectory and the names of a target's entries in it.
#include "platform/posix/output_directory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"

namespace luvic {

OutputDirectory::~OutputDirectory() { ::close(fd_); }

std::shared_ptr<const OutputDirectory> open_output_directory(const std::string& directory) {
  int fd = retry_open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  int sync_error = 0;
  if (fd < 0 && errno == EACCES && kLookupOnlyDirectoryFlag != 0) {
    // A directory this user may write and search but not read still takes the output.
    sync_error = errno;
    fd = retry_open(directory.c_str(), kLookupOnlyDirectoryFlag | O_DIRECTORY);
  }
  if (fd < 0) return nullptr;
  return std::make_shared<const OutputDirectory>(fd, sync_error);
}

int directory_fd(const OutputTarget& target) {
  const auto* directory = dynamic_cast<const OutputDirectory*>(target.hold.get());
  return directory == nullptr ? -1 : directory->fd();
}

std::string entry_name(const OutputTarget& target) {
  const std::size_t slash = target.path.rfind('/');
  std::string entry = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
  return entry.empty() ? std::string(".") : entry;
}

std::string path_through_directory(const OutputTarget& target, const std::string& entry) {
  const int fd = directory_fd(target);
  static const bool through_proc = access("/proc/self/fd", X_OK) == 0;
  if (fd < 0 || !through_proc) return target.path;
  return "/proc/self/fd/" + std::to_string(fd) + "/" + entry;
}

}  // namespace luvic
