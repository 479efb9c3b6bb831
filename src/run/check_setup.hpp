// check_setup: "luvic --check", what a run in this directory would find, told on standard output.
#pragma once

#include "platform/interfaces/file_system.hpp"
#include "run/command_line.hpp"

namespace luvic {

// Looks for LUVIC.CFG, TSTHOST.EXE, TSTHOST.DMS, the tagline file, the template and the output
// as a run does: the run's own stages open and read them (the arguments after "--check" count as
// a run's do), and the report is made of what they give back and what their lines showed. The
// report, on standard output: each LUVIC.CFG item with its line and value, the signs of a shifted
// LUVIC.CFG, the file each name stands for, the message count and the "$P" text, the tagline
// count, and whether the template opens and the output can be created. Writes no file and paints
// no screen. Gives 0 when a run would find everything and nothing looked wrong, else 1.
int check_setup(Arguments arguments, FileSystem& files);

}  // namespace luvic
