// WindowsClock: the local date and time.
#pragma once

#include "platform/interfaces/clock.hpp"

namespace luvic {

class WindowsClock final : public Clock {
 public:
  ClockDate date() override;
  ClockTime time() override;
};

}  // namespace luvic
