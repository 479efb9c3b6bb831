// What the first argument asks for: a run, the version, or a check of the set-up.
#pragma once

#include "platform/interfaces/platform.hpp"
#include "run/command_line.hpp"

namespace luvic {

enum class ProgramMode {
  run,             // the straight run
  help,            // "-h" or "--help": the help on standard output
  version,         // "--version": one line on standard output
  check,           // "--check": a report on the set-up, nothing written, no screen
  unknown_option,  // an argument starting with "--" that is none of the above: exit status 2
};

// Decided by the first argument, matched exactly; then any argument starting with "--" that is
// none of ours is an unknown option (no caller of the host's world passes one); anything else is
// a run.
ProgramMode program_mode(Arguments arguments);

// Whether a run shows the usage text: a "?" anywhere in the first argument.
bool usage_wanted(Arguments arguments);

// Does what the first argument asks for; gives the exit status.
int run_mode(Arguments arguments, Platform& platform);

}  // namespace luvic
