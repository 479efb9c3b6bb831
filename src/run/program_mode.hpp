// What the first argument asks for: a run, the version, or a check of the set-up.
#pragma once

#include "platform/platform.hpp"
#include "run/command_line.hpp"

namespace luvic {

enum class ProgramMode {
  run,      // the straight run; "-h" and "--help" too, which show the usage text as "?" does
  version,  // "--version": one line on standard output
  check,    // "--check": a report on the set-up, nothing written, no screen
};

// Decided by the first argument alone, matched exactly; anything else is a run.
ProgramMode program_mode(Arguments arguments);

// Whether a run shows the usage text: a "?" anywhere in the first argument, or a first argument
// of exactly "-h" or "--help".
bool usage_wanted(Arguments arguments);

// Does what the first argument asks for; gives the exit status.
int run_mode(Arguments arguments, Platform& platform);

}  // namespace luvic
