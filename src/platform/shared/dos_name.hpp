// DOS file names on a file system that tells case apart: the rules every side of the seam shares.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace luvic {

// Only this many characters of a file name are used.
inline constexpr std::size_t kFileNameLimit = 79;

// The name as a path: its first 79 characters, each backslash made a "/".
std::string dos_path(std::string_view name);

// True when a and b are the same but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// a to z made A to Z; every other byte as it is.
std::string ascii_upper(std::string_view text);

// The entry that `wanted` names among a directory's `entries`: of those that match it ignoring
// case and that `usable` accepts, the spelling as given, else the upper-cased spelling, else the
// first in byte order. npos when none matches. `usable` is asked in that order of preference and
// only about entries that match.
std::size_t match_dos_name(std::string_view wanted, const std::vector<std::string>& entries,
                           const std::function<bool(const std::string&)>& usable);

}  // namespace luvic
