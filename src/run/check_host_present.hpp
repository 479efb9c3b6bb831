// check_host_present: the host program must be installed in the current directory.
#pragma once

#include "common/stage_outcome.hpp"
#include "platform/interfaces/file_system.hpp"
#include "screen/console.hpp"

namespace luvic {

inline constexpr std::string_view kHostProgramFile = "TSTHOST.EXE";

// Goes on when TSTHOST.EXE opens for reading and closes again; otherwise writes the host message
// and ends the run, with the system's reason.
StageOutcome check_host_present(FileSystem& files, Console& console);

}  // namespace luvic
