// PosixSpeaker: the PC speaker on a Linux virtual console, the terminal's bell elsewhere.
#pragma once

#include "platform/interfaces/speaker.hpp"
#include "platform/posix/posix_terminal.hpp"

namespace luvic {

class PosixSpeaker final : public Speaker {
 public:
  explicit PosixSpeaker(PosixTerminal& terminal) : terminal_(terminal) {}
  void start_tone(unsigned hertz) override;
  void stop_tone() override;
  void wait_ms(unsigned milliseconds) override;

 private:
  PosixTerminal& terminal_;
  bool sounding_ = false;
};

}  // namespace luvic
