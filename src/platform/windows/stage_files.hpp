// The stages a new text is made in on Windows: beside the output, held open so that a later run
// can tell a live run's stage from a dead one's, or apart, gone when closed.
#pragma once

#include <string>

#include "platform/shared/output_system.hpp"

namespace luvic {

// A new ".luvic-XXXXXXXXXX.tmp" in `directory` (UTF-8, through its separator; "" for the current
// folder), named to the interrupt handler, after the stale stages there are removed. Its handle
// shares deleting only: while the run lives, no other program can open it exclusively.
Opened<Stage> make_stage_beside(const std::string& directory);

// A new file in the system's folder for temporary files, deleted when it is closed.
Opened<Stage> make_stage_apart();

// Removes the stages in `directory` (wide, through its separator) that a run which died left:
// those this run can open exclusively and that nobody wrote for a while.
void remove_stale_stages(const std::wstring& directory);

}  // namespace luvic
