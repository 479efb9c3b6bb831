// PosixTerminal: the run's controlling terminal (/dev/tty), whatever stdout and stderr are.
#pragma once

#include "platform/interfaces/terminal.hpp"

namespace luvic {

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal();
  ~PosixTerminal() override;

  bool present() override { return fd_ >= 0; }
  Type type() override;
  TerminalSize size() override;
  void write(std::string_view bytes) override;
  void set_interrupt_text(std::string_view bytes) override;

  // A Linux virtual console, whose speaker can sound a tone (never, where the build has no tone).
  bool is_virtual_console();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

class PosixErrorStream final : public ErrorStream {
 public:
  void write(std::string_view bytes) override;
  void set_interrupt_text(std::string_view bytes) override;
};

}  // namespace luvic
