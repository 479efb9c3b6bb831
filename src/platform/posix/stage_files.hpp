// Stage files under a name of their own: made locked, so that a later run can tell the stage of
// a run that died (killed, crashed) from one still being written, and remove it.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/file_error.hpp"

namespace luvic {

struct NamedStage {
  int fd = -1;
  std::string name;
  FileError error;
};

// A new file ".luvic-XXXXXXXXXX.tmp" in the open `directory` (its `name` an entry there), created
// with `mode`, locked for as long as it is open, and named to the interrupt handler so that an
// interrupt removes it.
NamedStage make_named_stage(int directory, mode_t mode);

// Removes the stages in the open `directory` that belong to this user and that no live run
// holds.
void remove_stale_stages(int directory);

// A name of that form, for an entry of a directory.
std::string stage_name();

}  // namespace luvic
