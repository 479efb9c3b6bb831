// WindowsClock: GetLocalTime, whose fields are the ones a run needs.
#include "platform/windows/windows_clock.hpp"

#include <windows.h>

namespace luvic {

ClockDate WindowsClock::date() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
}

ClockTime WindowsClock::time() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, static_cast<std::uint16_t>(now.wMilliseconds / 10)};
}

}  // namespace luvic
