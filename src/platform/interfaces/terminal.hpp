// The seam's terminal: the run's controlling terminal, and standard error for plain lines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// Where the console's cursor stands and which colour is under it when a run starts.
struct ConsoleStart {
  int column = 1;              // 1 to 80
  int row = 1;                 // 1 to 25
  std::uint8_t attribute = 7;  // the attribute byte of the cell under the cursor, as it is
};

// A console that is itself a grid of character-and-attribute cells whose attribute bits are the
// PC text attribute's (the Windows console): the screen is shown by writing its cells, with no
// escape sequence and no colour translation.
class CellConsole : private Uncopyable {
 public:
  virtual ~CellConsole() = default;

  // The cursor and the colour under it, read once when the run starts.
  virtual ConsoleStart start() = 0;
  // Shows `cells` (80 columns by 25 rows, each a code page 437 character byte then its attribute
  // byte, row after row: 4,000 bytes) where the run started, clipped to what the console holds,
  // and puts the console's cursor at (column, row), 1-based.
  virtual void show(std::span<const std::uint8_t> cells, int column, int row) = 0;
  // A short beep, for character 7 in a console text.
  virtual void bell() = 0;
};

class Terminal : private Uncopyable {
 public:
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
  // The console as cells, where the terminal is one (then present(), type() and write() are not
  // used); null for a terminal that is painted with escape sequences.
  virtual CellConsole* cell_console() { return nullptr; }
};

// Where plain lines go when there is no screen to paint.
class ErrorStream : private Uncopyable {
 public:
  virtual ~ErrorStream() = default;

  virtual void write(std::string_view bytes) = 0;
  // What to write here should the run be interrupted from now on (empty: nothing).
  virtual void set_interrupt_text(std::string_view bytes) = 0;
};

}  // namespace luvic
