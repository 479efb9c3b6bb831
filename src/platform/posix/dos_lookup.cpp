// find_existing and find_for_creating: one part of the name at a time, as the DOS rules say.
#include "platform/posix/dos_lookup.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/posix/posix_error.hpp"
#include "platform/shared/dos_name.hpp"

namespace luvic {

namespace {

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool serves_as_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Any entry holds an output's name, a directory too: a name a directory holds cannot be made.
bool serves_as_output(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Why `path` is no usable entry, in the system's words: a directory, or what stat says.
FileError missing(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return error_from_errno(S_ISDIR(st.st_mode) ? EISDIR : ENOENT);
  return error_from_errno(errno);
}

std::vector<std::string> split_parts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// `part` in `directory` ("" is the current one, else it ends with "/"): the spelling as given
// when `usable` accepts it, else the preferred usable match among the entries. Empty when none.
template <typename Usable>
std::string find_part(const std::string& directory, const std::string& part, Usable usable) {
  if (usable(directory + part)) return part;
  std::vector<std::string> entries;
  if (DIR* dir = opendir(directory.empty() ? "." : directory.c_str())) {
    while (dirent* entry = readdir(dir)) entries.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::size_t match = match_dos_name(
      part, entries, [&](const std::string& entry) { return usable(directory + entry); });
  return match == std::string::npos ? std::string() : entries[match];
}

// The directory holding the last part, each part before it found as a directory; "" is the
// current one, anything else ends with "/".
struct Directory {
  std::string prefix;
  FileError error;
};

Directory find_directory(const std::vector<std::string>& parts) {
  Directory found;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == "." || part == "..") {
      found.prefix += part + "/";
      continue;
    }
    std::string match = find_part(found.prefix, part, is_directory);
    if (match.empty()) {
      found.error = missing(found.prefix + part);
      if (!found.error.failed()) found.error = error_from_errno(ENOTDIR);
      return found;
    }
    found.prefix += match + "/";
  }
  return found;
}

}  // namespace

namespace {

// The last part found among the entries `usable` accepts; `made` gives the path of a new one
// when none is found (or nothing, for a file that must exist).
template <typename Usable, typename Made>
FoundPath find_path(const std::string& path, Usable usable, Made made) {
  if (path.empty()) return {"", false, error_from_errno(ENOENT)};
  // The whole name as given, when it serves, is what the rules pick part by part too.
  if (usable(path)) return {path, true, {}};
  const std::vector<std::string> parts = split_parts(path);
  Directory directory = find_directory(parts);
  if (directory.error.failed()) return {"", false, directory.error};
  const std::string& last = parts.back();
  if (last.empty()) return {"", false, error_from_errno(EISDIR)};
  std::string match = find_part(directory.prefix, last, usable);
  if (match.empty()) return made(directory.prefix, last);
  return {directory.prefix + match, true, {}};
}

}  // namespace

FoundPath find_existing(const std::string& path) {
  return find_path(path, serves_as_file, [](const std::string& directory, const std::string& last) {
    return FoundPath{"", false, missing(directory + last)};
  });
}

FoundPath find_for_creating(const std::string& path) {
  return find_path(path, serves_as_output,
                   [](const std::string& directory, const std::string& last) {
                     return FoundPath{directory + ascii_upper(last), false, {}};
                   });
}

}  // namespace luvic
