// interrupt_cleanup: async-signal-safe state and the handler.
#include "platform/posix/interrupt_cleanup.hpp"

#include <linux/kd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace luvic {

namespace {

// Written outside the handler with the signals blocked, so the handler sees it whole.
char pending_temporary[4096];
volatile sig_atomic_t has_pending_temporary = 0;
volatile sig_atomic_t painted_terminal = -1;
volatile sig_atomic_t sounding_speaker = -1;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int) {
  if (has_pending_temporary) unlink(pending_temporary);
  if (sounding_speaker >= 0) ioctl(sounding_speaker, KIOCSOUND, 0);
  if (painted_terminal >= 0) {
    static const char kReset[] = "\x1b[0m";
    ssize_t ignored = write(painted_terminal, kReset, sizeof kReset - 1);
    (void)ignored;
  }
  _exit(0);
}

}  // namespace

void install_interrupt_cleanup() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int s : kSignals) sigaction(s, &action, nullptr);
  // A reader that went away must not end the run with a status other than 0.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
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

void set_painted_terminal(int fd) { painted_terminal = fd; }

void set_sounding_speaker(int fd) { sounding_speaker = fd; }

InterruptsHeld::InterruptsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace luvic
