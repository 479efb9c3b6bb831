// The command line: the template and output names, and the question for the usage text.
#pragma once

#include <span>
#include <string_view>

#include "common/run_state.hpp"

namespace luvic {

inline constexpr std::string_view kDefaultInputName = "LUVIC.TXT";
inline constexpr std::string_view kDefaultOutputName = "TSTLUVIC.TXT";

// The program's arguments without its own name, in order.
using Arguments = std::span<const std::string_view>;

// Joins the first two arguments with a blank (255 bytes at most), upper-cases a-z, and takes as
// input_name the characters after the first "-I:" (output_name: after "-O:") to the end of that
// argument, at most 80; a missing marker gives the default name. A name ends at a blank before
// the end of its argument only where another "-I:" or "-O:" follows that blank, so that one
// argument may hold both options and a name may hold blanks. typed_input_name and
// typed_output_name are the same names as they were typed.
void parse_command_line(Arguments arguments, RunState& state);

// True when the first argument, as it was passed, holds a "?".
bool usage_requested(Arguments arguments);

}  // namespace luvic
