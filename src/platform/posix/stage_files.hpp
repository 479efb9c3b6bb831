// Stage files under a name of their own: the name proves the file a stage of this program's
// (it is drawn from the file's own inode and owner), and the file is locked while a run writes
// it, so that a later run removes the stage of a run that died, and nothing else.
#pragma once

#include <sys/stat.h>

#include <span>
#include <string>

#include "platform/interfaces/file_error.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/posix/interrupt_cleanup.hpp"

namespace luvic {

// The one name that proves `file` a stage: ".luvic-", ten letters and digits drawn from its
// inode and owner, ".tmp". Another file has that name only by a chance of 1 in 36^10 (a user's
// own file named so, or a file made later with the inode of a stage renamed away), and another
// user cannot make a file with this user's owner.
std::string proven_stage_name(const struct stat& file);

struct NamedStage {
  int fd = -1;
  std::string name;  // in the directory; empty once the file has no name
  int slot = -1;     // its note in PendingFiles, while it has a name
  FileError error;
};

// A new file in the directory open as `directory`, made as a marked draft under a name of the
// stages' form and then given its proven name, with `mode` (0600 where it is to become
// another file's copy, which keep_metadata then gives owner, group and mode), locked
// for writing where the file system has locks (where it has none, the stage goes unlocked: see
// remove_stale_stages). With `keep_name` it ends under its proven name and is noted in `pending`
// (so that an interrupt removes it); without, it has no name left when this returns. Every
// file this makes and cannot use is removed again.
NamedStage make_named_stage(int directory, mode_t mode, bool keep_name, PendingFiles& pending);

// Names an unnamed file (O_TMPFILE) `fd` in `directory` by its proven name and notes it in
// `pending`; false with errno set where it cannot be linked.
bool name_unnamed_stage(int fd, int directory, NamedStage& stage, PendingFiles& pending);

// Removes from `directory` each stage of this user's that no live run holds: an entry whose
// name is its proven name (a plain file of this user's), or an empty draft of this user's named
// like a stage and marked by the sticky bit (made_named_stage's, left by a run that died before
// it named it), that is none of `spared` (the run's own template, tagline file, configuration
// and output), and that no run holds locked. Where the file system has no locks, a stage is left
// until it is a day old. Any other file is never touched.
void remove_stale_stages(int directory, std::span<const FileIdentity> spared);

}  // namespace luvic
