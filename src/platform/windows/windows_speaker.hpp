// WindowsSpeaker: Beep, which sounds a tone for as long as it waits.
#pragma once

#include "platform/interfaces/speaker.hpp"

namespace luvic {

class WindowsSpeaker final : public Speaker {
 public:
  // Remembered: Windows sounds a tone only together with its length, at the wait.
  void start_tone(unsigned hertz) override { hertz_ = hertz; }
  void stop_tone() override { hertz_ = 0; }
  // Beeps for the wait while a tone is on, sleeping for whatever of it Beep did not take.
  void wait_ms(unsigned milliseconds) override;

 private:
  unsigned hertz_ = 0;
};

}  // namespace luvic
