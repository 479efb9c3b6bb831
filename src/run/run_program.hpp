// run_program: the whole run, one straight sequence of stages.
#pragma once

#include "platform/platform.hpp"
#include "run/command_line.hpp"

namespace luvic {

// Runs once through every stage in order, ending early where a stage ends the run, and shows
// the screen at the end. The exit status is always 0.
int run_program(Arguments arguments, Platform& platform);

}  // namespace luvic
