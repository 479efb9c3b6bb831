// The seam's terminal: the run's controlling terminal, and standard error for plain lines.
#pragma once

#include <string_view>

namespace luvic {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  virtual ~Terminal() = default;

  // Whether the run has a controlling terminal to paint on.
  virtual bool present() = 0;
  // The terminal's type (TERM); `set` is false when TERM is unset. `no_colour`: the user asked
  // for no colours (NO_COLOR set and not empty).
  struct Type {
    bool set = false;
    std::string_view name;
    bool no_colour = false;
  };
  virtual Type type() = 0;
  // Rows and columns; 0 when not known.
  virtual TerminalSize size() = 0;
  // Writes bytes to the terminal as they are.
  virtual void write(std::string_view bytes) = 0;
  // What to write to the terminal should the run be interrupted from now on (empty: nothing).
  virtual void set_interrupt_text(std::string_view bytes) = 0;
};

// Where plain lines go when there is no screen to paint.
class ErrorStream {
 public:
  ErrorStream() = default;
  ErrorStream(const ErrorStream&) = delete;
  ErrorStream& operator=(const ErrorStream&) = delete;
  virtual ~ErrorStream() = default;

  virtual void write(std::string_view bytes) = 0;
  // What to write here should the run be interrupted from now on (empty: nothing).
  virtual void set_interrupt_text(std::string_view bytes) = 0;
};

}  // namespace luvic
