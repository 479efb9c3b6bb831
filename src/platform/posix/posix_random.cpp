// posix_random_seed.
#include "platform/posix/posix_random.hpp"

#include <time.h>

namespace luvic {

// Folds the wall clock's seconds and nanoseconds into one 64-bit count: 2 s and 5 ns give
// 2000000005.
std::uint64_t posix_random_seed() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace luvic
