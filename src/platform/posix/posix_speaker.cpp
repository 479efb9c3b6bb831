// PosixSpeaker.
#include "platform/posix/posix_speaker.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>

#include "platform/posix/interrupt_cleanup.hpp"

namespace luvic {

namespace {

constexpr unsigned long kTimerClock = 1193180;  // the PC timer's input frequency

}  // namespace

void PosixSpeaker::start_tone(unsigned hertz) {
  if (!terminal_.present() || hertz == 0) return;
  if (terminal_.is_virtual_console()) {
    // Registered first: an interrupt between the two must still find the tone to stop.
    set_sounding_speaker(terminal_.fd());
    if (ioctl(terminal_.fd(), KIOCSOUND, kTimerClock / hertz) == 0) {
      sounding_ = true;
      return;
    }
    set_sounding_speaker(-1);
  }
  terminal_.write("\a");
}

void PosixSpeaker::stop_tone() {
  if (sounding_) ioctl(terminal_.fd(), KIOCSOUND, 0);
  sounding_ = false;
  set_sounding_speaker(-1);
}

void PosixSpeaker::wait_ms(unsigned milliseconds) {
  struct timespec left {
    static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L
  };
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

}  // namespace luvic
