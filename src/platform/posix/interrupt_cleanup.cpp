// interrupt_cleanup: async-signal-safe state and the handler.
#include "platform/posix/interrupt_cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

// Written outside the handler with the signals held, so the handler sees them whole.
struct PendingFile {
  int directory = AT_FDCWD;
  char path[4096];
  volatile sig_atomic_t set = 0;
};
PendingFile pending_temporary;
PendingFile pending_made_file;
volatile sig_atomic_t sounding_speaker = -1;

struct InterruptText {
  int fd = -1;
  char bytes[8192];
  std::size_t size = 0;
};
// The terminal's and standard error's.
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

// Which signals the handler was installed for (not those inherited as ignored).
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
  if (pending_temporary.set) unlinkat(pending_temporary.directory, pending_temporary.path, 0);
  if (pending_made_file.set) unlinkat(pending_made_file.directory, pending_made_file.path, 0);
  if (sounding_speaker >= 0) console_tone(sounding_speaker, 0);
  for (const InterruptText& text : interrupt_texts) {
    if (text.fd >= 0) write_all(text.fd, text.bytes, text.size);
  }
  _exit(0);
}

void set_disposition(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

// Every signal the handler takes: the fixed list, then the real-time ones.
template <typename Each>
void for_each_ending_signal(Each each) {
  for (int s : kEndingSignals) each(s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
#endif
}

void install_interrupt_cleanup() {
  sigemptyset(&handled);
  for_each_ending_signal([](int s) {
    struct sigaction inherited {};
    // A signal ignored by whoever started the run (nohup, a scheduler) stays ignored.
    if (sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
    sigaddset(&handled, s);
  });
  for_each_ending_signal([](int s) {
    if (sigismember(&handled, s)) set_disposition(s, on_interrupt);
  });
  // A reader that went away, or a file size limit, must not end the run with another status.
  set_disposition(SIGPIPE, SIG_IGN);
  set_disposition(SIGXFSZ, SIG_IGN);
}

namespace {

void set_pending(PendingFile& pending, const char* path, int directory) {
  InterruptsHeld held;
  if (path == nullptr || std::strlen(path) >= sizeof pending.path) {
    pending.set = 0;
    return;
  }
  std::strcpy(pending.path, path);
  pending.directory = directory;
  pending.set = 1;
}

}  // namespace

void set_pending_temporary(const char* path, int directory) {
  set_pending(pending_temporary, path, directory);
}
void set_pending_made_file(const char* path, int directory) {
  set_pending(pending_made_file, path, directory);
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
