// PosixClock: clock_gettime's wall time as local time (localtime_r), a leap second shown as :59.
#include "platform/posix/posix_clock.hpp"

#include <time.h>

namespace luvic {

namespace {

// One reading of the clock gives both the broken-down local time and the nanoseconds, so the two
// belong to the same instant; a caller without need of the fraction passes null.
struct tm local_now(long* nanoseconds) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  if (nanoseconds) *nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

ClockDate PosixClock::date() {
  struct tm local = local_now(nullptr);
  // tm_year counts from 1900 and tm_mon from 0: 125 and 0 become 2025 and 1.
  return {static_cast<std::uint16_t>(local.tm_year + 1900),
          static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday),
          static_cast<std::uint16_t>(local.tm_wday)};
}

ClockTime PosixClock::time() {
  long nanoseconds = 0;
  struct tm local = local_now(&nanoseconds);
  // A leap second, 60, is held at 59; 987654321 nanoseconds give 98 hundredths.
  return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
          static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
          static_cast<std::uint16_t>(nanoseconds / 10000000)};
}

}  // namespace luvic
