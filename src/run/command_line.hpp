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

// Joins the first two arguments with a blank, upper-cases a-z, and takes as input_name the
// characters after the first "-I:" (output_name: after "-O:") up to the next blank, at most 80;
// a missing marker gives the default name.
void parse_command_line(Arguments arguments, RunState& state);

// True when the first argument, as it was passed, holds a "?".
bool usage_requested(Arguments arguments);

}  // namespace luvic
