// PosixTerminal: /dev/tty, its size and TERM; PosixErrorStream: standard error; both written whole.
#include "platform/posix/posix_terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/posix/system_features.hpp"

namespace luvic {

// The terminal's operations share one descriptor, opened here and closed by the destructor. If the
// open fails it stays negative, and writes are dropped while queries answer no or empty; type()
// reads only the environment. The error stream owns no descriptor and uses standard error as it
// stands.
PosixTerminal::PosixTerminal() { fd_ = retry_open("/dev/tty", O_RDWR); }

PosixTerminal::~PosixTerminal() {
  if (fd_ >= 0) close(fd_);
}

Terminal::Type PosixTerminal::type() {
  const char* term = std::getenv("TERM");
  const char* no_colour = std::getenv("NO_COLOR");
  Type type = term ? Type{true, term} : Type{};
  // An empty NO_COLOR counts as unset.
  type.no_colour = no_colour != nullptr && no_colour[0] != '\0';
  return type;
}

TerminalSize PosixTerminal::size() {
  struct winsize size {};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

void PosixTerminal::write(std::string_view bytes) {
  if (fd_ < 0) return;
  write_all(fd_, bytes.data(), bytes.size());
}

void PosixTerminal::set_interrupt_text(std::string_view bytes) {
  // The qualifier is needed: the plain name would find this one-argument member and not compile.
  if (fd_ >= 0) luvic::set_interrupt_text(fd_, bytes);
}

bool PosixTerminal::is_virtual_console() { return fd_ >= 0 && luvic::is_virtual_console(fd_); }

void PosixErrorStream::write(std::string_view bytes) {
  write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

void PosixErrorStream::set_interrupt_text(std::string_view bytes) {
  luvic::set_interrupt_text(STDERR_FILENO, bytes);
}

}  // namespace luvic
