// errno's numbers as the seam's error kinds with strerror's text, and the paths made absolute.
#include "platform/posix/posix_error.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace luvic {

namespace {

FileErrorKind kind_of(int error_number) {
  switch (error_number) {
    case 0:
      return FileErrorKind::none;
    case ENOENT:
    case ENOTDIR:
      return FileErrorKind::not_found;
    case EACCES:
    case EPERM:
    case ELOOP:
      return FileErrorKind::refused;
    case EROFS:
      return FileErrorKind::read_only_file_system;
    case ENOSPC:
    case EDQUOT:
      return FileErrorKind::no_space;
    case EFBIG:
      return FileErrorKind::too_large;
    case EISDIR:
      return FileErrorKind::is_directory;
    case ENAMETOOLONG:
      return FileErrorKind::name_too_long;
    case ENXIO:
      return FileErrorKind::no_reader;
    case EWOULDBLOCK:
      return FileErrorKind::busy;
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
      return FileErrorKind::unsupported;
    default:
      return FileErrorKind::other;
  }
}

}  // namespace

// The number 0 gives an error that has not failed. Pass errno before another call can change it.
FileError error_from_errno(int error_number) {
  const FileErrorKind kind = kind_of(error_number);
  if (kind == FileErrorKind::none) return {};
  return {kind, std::strerror(error_number)};
}

std::string absolute_path(const std::string& path) {
  if (path.starts_with('/')) return path;
  // With a null buffer getcwd allocates the text itself, hence the free below; if it fails, the
  // path goes back still relative.
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) return path;
  // In /home/u, "./a.txt" and "a.txt" both give /home/u/a.txt; any ".." stays, since nothing is
  // resolved.
  std::string absolute =
      std::string(directory) + "/" + (path.starts_with("./") ? path.substr(2) : path);
  std::free(directory);
  return absolute;
}

FileError about(FileError error, const std::string& path) {
  // A path set nearer the failure wins, so wrapping an error twice does no harm.
  if (error.failed() && error.path.empty()) error.path = absolute_path(path);
  return error;
}

}  // namespace luvic
