// The seam's clock: the local date and time.
#pragma once

#include <cstdint>

#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

struct ClockDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;    // 1 to 12
  std::uint16_t day = 0;      // 1 to 31
  std::uint16_t weekday = 0;  // 0 is Sunday
};

struct ClockTime {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
};

class Clock : private Uncopyable {
 public:
  virtual ~Clock() = default;

  virtual ClockDate date() = 0;
  virtual ClockTime time() = 0;
};

}  // namespace luvic
