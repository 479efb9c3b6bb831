// The seam's speaker and timer.
#pragma once

#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

class Speaker : private Uncopyable {
 public:
  virtual ~Speaker() = default;

  // Sounds `hertz` until stop_tone.
  virtual void start_tone(unsigned hertz) = 0;
  virtual void stop_tone() = 0;
  // Waits `milliseconds` of real time.
  virtual void wait_ms(unsigned milliseconds) = 0;
};

}  // namespace luvic
