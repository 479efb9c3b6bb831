// temporary_file_name: the name a new output is made under in its directory before it is put in
// place.
#pragma once

#include <cstdint>
#include <string>

namespace luvic {

// ".luvic-" then ten letters and digits drawn from `state` (which moves on), then ".tmp": short
// whatever the output's name, and unlike any name a user would give.
std::string temporary_file_name(std::uint64_t& state);

}  // namespace luvic
