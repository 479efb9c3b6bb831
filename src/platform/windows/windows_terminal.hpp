// WindowsTerminal: the console the run was started in, a grid of cells written directly; and
// standard error for plain lines.
#pragma once

#include "platform/interfaces/terminal.hpp"

namespace luvic {

class WindowsTerminal final : public Terminal, public CellConsole {
 public:
  // Opens the console's active screen buffer (CONOUT$), whatever standard output is; there is
  // none for a run that has no console (started detached).
  WindowsTerminal();
  ~WindowsTerminal() override;

  bool present() override { return console_ != nullptr; }
  // A console of cells is shown by its cells alone: it has no terminal type or bytes. Its size
  // tells how far below the picture the run may leave the cursor: the visible window's rows from
  // the run's start on, and the buffer's columns (all that a showing writes), within the buffer.
  Type type() override { return {}; }
  TerminalSize size() override { return {rows_, columns_}; }
  void write(std::string_view) override {}
  // Nothing to set: the console's own colours are never changed, only cells.
  void set_interrupt_text(std::string_view) override {}
  CellConsole* cell_console() override { return console_ != nullptr ? this : nullptr; }

  // The cursor relative to the visible window's top-left, held within 80 by 25, and the
  // attribute of the cell under it.
  ConsoleStart start() override;
  // The cells from the visible window's top-left as it was at the start, clipped to the
  // console's buffer, in one write (the first time after blanking all the window shows, in the
  // console's colours); then the console's cursor, which may stand below the 25th
  // row, within the window.
  void show(std::span<const std::uint8_t> cells, int column, int row) override;
  // What the console does for BEL.
  void bell() override;

 private:
  void clear_window();

  void* console_ = nullptr;  // the screen buffer's handle, or null
  short left_ = 0;           // the visible window's top-left in the buffer, at the start
  short top_ = 0;
  short buffer_columns_ = 0;
  short buffer_rows_ = 0;
  int rows_ = 0;                // the visible window's, from its top on, within the buffer
  int columns_ = 0;             // the buffer's, from the window's left on
  unsigned short colours_ = 7;  // the console's own, which blanked cells take
  bool cleared_ = false;
};

class WindowsErrorStream final : public ErrorStream {
 public:
  void write(std::string_view bytes) override;
  void set_interrupt_text(std::string_view bytes) override;
};

}  // namespace luvic
