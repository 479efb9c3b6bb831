// What an interrupted run must still do: remove its temporary output and reset the terminal.
#pragma once

#include <signal.h>

namespace luvic {

// Catches SIGINT, SIGTERM and SIGHUP: the handler removes the pending temporary file, resets the
// painted terminal's colours and ends the process with status 0. Ignores SIGPIPE, so that output
// to a closed pipe is a write error like any other.
void install_interrupt_cleanup();

// The temporary output file being written, or none (nullptr).
void set_pending_temporary(const char* path);
// The terminal to reset when the run is interrupted after painting, or -1.
void set_painted_terminal(int fd);

// The virtual console whose speaker may be sounding, or -1: the handler silences it, since a
// tone started there sounds on after the process has gone.
void set_sounding_speaker(int fd);

// Holds SIGINT, SIGTERM and SIGHUP back while in scope, so that a temporary file cannot be left
// behind between its creation and set_pending_temporary.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace luvic
