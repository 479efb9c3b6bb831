// interrupt_cleanup: the handler, the output's pending files and the texts it writes.
#include "platform/posix/interrupt_cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

// The output's pending files, while an output lives; read by the handler only.
PendingFiles* volatile pending_files = nullptr;
volatile sig_atomic_t sounding_speaker = -1;

struct InterruptText {
  int fd = -1;
  char bytes[8192];
  std::size_t size = 0;
};
// The terminal's and standard error's; written outside the handler with the signals held.
InterruptText interrupt_texts[2];

// Signals whose default is to end the process and that a program may catch.
constexpr int kEndingSignals[] = {
    SIGINT,
    SIGTERM,
    SIGHUP,
    SIGQUIT,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGVTALRM,
    SIGPROF,
    SIGXCPU,
#ifndef LUVIC_SANITIZED
    // An abort or a fault from within ends the run as cleanly as a signal from outside; a
    // sanitized build keeps them, since that is how the sanitizers report.
    SIGABRT,
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Every ending signal: held back together, and blocked while the handler runs.
sigset_t handled;

void write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void on_interrupt(int) {
  if (PendingFiles* files = pending_files) files->remove_all();
  if (sounding_speaker >= 0) console_tone(sounding_speaker, 0);
  for (const InterruptText& text : interrupt_texts) {
    if (text.fd >= 0) write_all(text.fd, text.bytes, text.size);
  }
  _exit(0);
}

// Every signal the handler takes: the fixed list, then the real-time ones.
template <typename Each>
void for_each_ending_signal(Each each) {
  for (int s : kEndingSignals) each(s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
#endif
}

}  // namespace

void install_interrupt_cleanup() {
  sigemptyset(&handled);
  for_each_ending_signal([](int s) { sigaddset(&handled, s); });
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_mask = handled;
  for_each_ending_signal([&action](int s) {
    // One call sets the handler and tells what was there: a signal ignored by whoever started
    // the run (nohup, a scheduler) is put back to ignored, which is rare.
    struct sigaction inherited {};
    if (sigaction(s, &action, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      sigaction(s, &inherited, nullptr);
    }
  });
  // A reader that went away, or a file size limit, must not end the run with another status.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

PendingFiles::PendingFiles() {
  InterruptsHeld held;
  pending_files = this;
}

PendingFiles::~PendingFiles() {
  InterruptsHeld held;
  if (pending_files == this) pending_files = nullptr;
}

int PendingFiles::hold(int directory, const char* name, const struct stat& made) {
  if (std::strlen(name) >= sizeof slots_[0].name) return -1;
  InterruptsHeld held;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[i];
    if (slot.set) continue;
    slot.directory = directory;
    slot.device = made.st_dev;
    slot.inode = made.st_ino;
    std::strcpy(slot.name, name);
    slot.set = 1;
    return i;
  }
  return -1;
}

void PendingFiles::release(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  InterruptsHeld held;
  slots_[slot].set = 0;
}

void PendingFiles::remove_all() {
  for (Slot& slot : slots_) {
    if (!slot.set) continue;
    // Looked at without following a link: only the file made is removed, never one that took
    // its name since (another run's finished output, say).
    struct stat now;
    if (fstatat(slot.directory, slot.name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == slot.device && now.st_ino == slot.inode) {
      unlinkat(slot.directory, slot.name, 0);
    }
    slot.set = 0;
  }
}

void set_interrupt_text(int fd, std::string_view bytes) {
  InterruptText& text = interrupt_texts[fd == STDERR_FILENO ? 1 : 0];
  if (bytes.empty() && text.fd < 0) return;  // nothing set, nothing to take back
  InterruptsHeld held;
  text.size = std::min(bytes.size(), sizeof text.bytes);
  std::memcpy(text.bytes, bytes.data(), text.size);
  text.fd = text.size > 0 ? fd : -1;
}

void set_sounding_speaker(int fd) { sounding_speaker = fd; }

InterruptsHeld::InterruptsHeld() { sigprocmask(SIG_BLOCK, &handled, &old_); }

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace luvic
