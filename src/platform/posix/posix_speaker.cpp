// PosixSpeaker: the console's own tone on a virtual console, else the bell; waits slept in full.
#include "platform/posix/posix_speaker.hpp"

#include <time.h>

#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

constexpr unsigned long kTimerClock = 1193180;  // the PC timer's input frequency

}  // namespace

void PosixSpeaker::start_tone(unsigned hertz) {
  if (!terminal_.present() || hertz == 0) return;
  if (terminal_.is_virtual_console()) {
    // Registered first: an interrupt between the two must still find the tone to stop.
    set_sounding_speaker(terminal_.fd());
    if (console_tone(terminal_.fd(), kTimerClock / hertz)) {
      sounding_ = true;
      return;
    }
    set_sounding_speaker(-1);
  }
  terminal_.write("\a");
}

void PosixSpeaker::stop_tone() {
  if (sounding_) console_tone(terminal_.fd(), 0);
  sounding_ = false;
  set_sounding_speaker(-1);
}

void PosixSpeaker::wait_ms(unsigned milliseconds) {
  sleep_in_full({static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1000000L});
}

}  // namespace luvic
