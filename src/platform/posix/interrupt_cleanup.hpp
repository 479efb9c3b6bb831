// What an interrupted run must still do: remove its temporary output and leave the terminal or
// standard error as the run's ending would have.
#pragma once

#include <fcntl.h>
#include <signal.h>

#include <string_view>

namespace luvic {

// Catches every signal that would otherwise end the process and that a process may catch (INT,
// TERM, HUP, QUIT, USR1, USR2, ALRM, ABRT, the real-time signals, a fault such as SEGV, and their
// like), except those inherited as ignored, which stay ignored: the handler removes the pending
// temporary file and the file made through a link, silences the speaker, writes what was set for
// an interrupt, and ends the process with status 0. Ignores SIGPIPE and
// SIGXFSZ, so that a closed pipe or a file over the size limit is a write error like any other.
void install_interrupt_cleanup();

// The named temporary output file being written, or none (nullptr): `path` in the open
// `directory` (AT_FDCWD: from the current one), which must stay open while it is set.
void set_pending_temporary(const char* path, int directory = AT_FDCWD);
// The empty file this run made through a dangling link, while it is to go again, or none; as
// above.
void set_pending_made_file(const char* path, int directory = AT_FDCWD);
// Bytes to write to `fd` if the run is interrupted from now on (an empty text: nothing). Kept
// for the terminal and for standard error apart.
void set_interrupt_text(int fd, std::string_view bytes);

// The virtual console whose speaker may be sounding, or -1: the handler silences it, since a
// tone started there sounds on after the process has gone.
void set_sounding_speaker(int fd);

// Holds every handled signal back while in scope: a temporary file cannot be left behind between
// its creation and set_pending_temporary, nor an output written in place be left half done.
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
