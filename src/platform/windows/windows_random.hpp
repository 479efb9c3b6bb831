// The random generator's seed on Windows.
#pragma once

#include <cstdint>

namespace luvic {

// A seed that differs from run to run: the clock to the tenth of a microsecond, mixed with the
// performance counter and the process number.
std::uint64_t windows_random_seed();

}  // namespace luvic
