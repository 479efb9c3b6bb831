// windows_random_seed: the precise wall clock, the performance counter and the process id, mixed.
#include "platform/windows/windows_random.hpp"

#include <windows.h>

namespace luvic {

// Joins the clock's two 32-bit halves into one number, then XORs in the counter 20 bits up and the
// process number 44 bits up, over the time's slower-moving bits.
std::uint64_t windows_random_seed() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const std::uint64_t time =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return time ^ (static_cast<std::uint64_t>(counter.QuadPart) << 20) ^
         (static_cast<std::uint64_t>(GetCurrentProcessId()) << 44);
}

}  // namespace luvic
