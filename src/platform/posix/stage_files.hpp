// Stage files under a name of their own: made locked, so that a later run can tell the stage of
// a run that died (killed, crashed) from one still being written, and remove it.
#pragma once

#include <string>

#include "platform/file_error.hpp"

namespace luvic {

struct NamedStage {
  int fd = -1;
  std::string name;
  FileError error;
};

// A new file ".luvic-XXXXXXXXXX.tmp" in `directory` (ending with "/"), created with `mode`,
// locked for as long as it is open, and named to the interrupt handler so that an interrupt
// removes it.
NamedStage make_named_stage(const std::string& directory, mode_t mode);

// Removes the stages in `directory` that belong to this user and that no live run holds.
void remove_stale_stages(const std::string& directory);

// A name of that form in `directory`, not yet taken at the time of asking.
std::string stage_name(const std::string& directory);

}  // namespace luvic
