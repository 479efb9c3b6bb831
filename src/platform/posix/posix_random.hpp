// The POSIX seed of the run's random generator.
#pragma once

#include <cstdint>

namespace luvic {

// The real-time clock in nanoseconds, different from one run to the next.
std::uint64_t posix_random_seed();

}  // namespace luvic
