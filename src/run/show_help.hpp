// The help of a Linux command: what --help prints, and the answer to an option that is none of
// ours.
#pragma once

#include <string>
#include <string_view>

namespace luvic {

// The help text: every option, the eight variables, the files a run reads. UTF-8, ends with a
// line feed.
std::string help_text();

// "luvic: unknown option '--chek'" and where to look, two lines for standard error.
std::string unknown_option_text(std::string_view option);

}  // namespace luvic
