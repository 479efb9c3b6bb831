// What an interrupted run must still do: remove the named files its output made and leave the
// terminal or standard error as the run's ending would have.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string_view>

namespace luvic {

// Catches every signal that would otherwise end the process and that a process may catch (INT,
// TERM, HUP, QUIT, USR1, USR2, ALRM, ABRT, the real-time signals, a fault such as SEGV, and their
// like), except those inherited as ignored, which stay ignored: the handler removes the output's
// pending files (PendingFiles), silences the speaker, writes what was set for an interrupt, and
// ends the process with status 0. Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file
// over the size limit is a write error like any other. One sigaction per signal.
void install_interrupt_cleanup();

// The named files an output made and has not yet put in place (a stage, under its name for a
// moment): the interrupt handler removes each one while the name still stands for the very file
// made (same device and inode), and never another file that took the name meanwhile. The one
// live object is the handler's (the output owns it); its state is changed only with the signals
// held, so the handler always sees it whole.
class PendingFiles {
 public:
  static constexpr int kSlots = 4;

  PendingFiles();   // the handler's from now on
  ~PendingFiles();  // and no longer
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // Notes `name` in the directory open as `directory` (a descriptor that outlives the note),
  // which is `made`; a slot for release, or -1 where the name is too long or no slot is free.
  int hold(int directory, const char* name, const struct stat& made);
  // Forgets a slot (-1: nothing).
  void release(int slot);
  // Removes every noted file that is still the one made; async-signal-safe.
  void remove_all();

 private:
  struct Slot {
    int directory = -1;
    dev_t device = 0;
    ino_t inode = 0;
    char name[256] = {};
    volatile sig_atomic_t set = 0;
  };
  Slot slots_[kSlots];
};

// Bytes to write to `fd` if the run is interrupted from now on (an empty text: nothing). Kept
// for the terminal and for standard error apart.
void set_interrupt_text(int fd, std::string_view bytes);

// The virtual console whose speaker may be sounding, or -1: the handler silences it, since a
// tone started there sounds on after the process has gone.
void set_sounding_speaker(int fd);

// Holds every handled signal back while in scope: a named file cannot be left behind between
// its creation and PendingFiles::hold, nor an output written in place be left half done.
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
