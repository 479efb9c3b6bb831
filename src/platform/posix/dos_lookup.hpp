// DOS names on a POSIX file system: each part of a name found among a directory's entries.
#pragma once

#include <string>

#include "platform/interfaces/file_error.hpp"

namespace luvic {

struct FoundPath {
  std::string path;  // empty when error is set
  bool exists = false;
  FileError error;
};

// The existing file a DOS path names: every directory part a directory, the last part anything
// but a directory (links followed; a dangling link is no file). Not found when a part has no
// usable match.
FoundPath find_existing(const std::string& path);

// Where an output named `path` goes: the directories found as find_existing finds them; the last
// part any existing entry (a directory, or a link dangling or not, counts too), else a new name,
// the given spelling upper-cased. Not found when a directory is missing.
FoundPath find_for_creating(const std::string& path);

}  // namespace luvic
