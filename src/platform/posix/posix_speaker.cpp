// PosixSpeaker.
#include "platform/posix/posix_speaker.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>

namespace luvic {

namespace {

constexpr unsigned long kTimerClock = 1193180;  // the PC timer's input frequency

}  // namespace

void PosixSpeaker::start_tone(unsigned hertz) {
  if (!terminal_.present() || hertz == 0) return;
  if (terminal_.is_virtual_console() &&
      ioctl(terminal_.fd(), KIOCSOUND, kTimerClock / hertz) == 0) {
    sounding_ = true;
    return;
  }
  terminal_.write("\a");
}

void PosixSpeaker::stop_tone() {
  if (sounding_) ioctl(terminal_.fd(), KIOCSOUND, 0);
  sounding_ = false;
}

void PosixSpeaker::wait_ms(unsigned milliseconds) {
  struct timespec left {
    static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L
  };
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

}  // namespace luvic
