// interrupt_cleanup: async-signal-safe state and the handler.
#include "platform/posix/interrupt_cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/system_features.hpp"

namespace luvic {

namespace {

// Written outside the handler with the signals held, so the handler sees them whole.
char pending_temporary[4096];
volatile sig_atomic_t has_pending_temporary = 0;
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
    // An abort from within ends the run as cleanly as one from outside; a sanitized build keeps
    // it, since that is how the sanitizers report.
    SIGABRT,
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
  if (has_pending_temporary) unlink(pending_temporary);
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

void install_interrupt_cleanup() {
  sigemptyset(&handled);
  for (int s : kEndingSignals) {
    struct sigaction inherited {};
    // A signal ignored by whoever started the run (nohup, a scheduler) stays ignored.
    if (sigaction(s, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaddset(&handled, s);
  }
  for (int s : kEndingSignals) {
    if (sigismember(&handled, s)) set_disposition(s, on_interrupt);
  }
  // A reader that went away, or a file size limit, must not end the run with another status.
  set_disposition(SIGPIPE, SIG_IGN);
  set_disposition(SIGXFSZ, SIG_IGN);
}

void set_pending_temporary(const char* path) {
  InterruptsHeld held;
  if (path == nullptr || std::strlen(path) >= sizeof pending_temporary) {
    has_pending_temporary = 0;
    return;
  }
  std::strcpy(pending_temporary, path);
  has_pending_temporary = 1;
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
