// find_output_target: what the system says about an output's name and its file, for
// decide_output.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/shared/output_system.hpp"

namespace luvic {

// Finds the output's file by the DOS rules, with what one look at it tells (as
// OutputSystem::find_output). A symbolic link is followed by the system, never by hand, so its
// protections for shared directories apply. A name that leads to a descriptor of the process's
// own (/dev/stdout, /dev/fd/N, /proc/self/fd/N, however spelt) is that descriptor, whatever file
// it is; so is the empty name, standard output. Any other target holds its directory open
// (output_directory.hpp) for every later step.
OutputTarget find_output_target(const std::string& dos_name);

// The facts of the existing file a target found, as OutputSystem asks them.
FileError may_write(const OutputTarget& target);
bool owner_keepable(const OutputTarget& target);
bool sticky_refuses(const OutputTarget& target);
bool attributes_keepable(const OutputTarget& target);
FileError unchangeable(const OutputTarget& target);

// Whether a new file could be made in the target's directory, asked without making one (for a
// check); `links_new` as for directory_flags_refuse.
FileError predict_new_file(const OutputTarget& target, bool links_new = false);

// What the target's entry in its directory is now (links followed), or no file.
FileStamp stamp_of_entry(const OutputTarget& target);
FileStamp stamp_of(const struct stat& st);

// Why `directory` (open) takes no new file that could replace an old one: it is immutable or
// append-only (nothing could be renamed over the old file, nor removed again); none otherwise.
// With `links_new` (a new output whose unnamed stage is linked in whole: no rename, no removal)
// an append-only directory takes it.
FileError directory_flags_refuse(int directory, bool links_new = false);

}  // namespace luvic
