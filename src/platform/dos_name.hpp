// DOS file names on a POSIX file system: the parts shared by the real and the in-memory files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_text.hpp"

namespace luvic {

// Only this many characters of a file name are used.
inline constexpr std::size_t kFileNameLimit = 79;

// The name as a path: its first 79 characters, each backslash made a "/".
std::string dos_path(const ShortText& name);

// True when a and b are the same but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// The entry that `wanted` names among a directory's `entries`: the exact spelling wins, else the
// first one that matches ignoring case, in byte order. npos when none matches.
std::size_t match_dos_name(std::string_view wanted, const std::vector<std::string>& entries);

}  // namespace luvic
