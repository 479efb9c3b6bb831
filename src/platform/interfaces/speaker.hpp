// The seam's speaker and timer.
#pragma once

namespace luvic {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  virtual ~Speaker() = default;

  // Sounds `hertz` until stop_tone.
  virtual void start_tone(unsigned hertz) = 0;
  virtual void stop_tone() = 0;
  // Waits `milliseconds` of real time.
  virtual void wait_ms(unsigned milliseconds) = 0;
};

}  // namespace luvic
