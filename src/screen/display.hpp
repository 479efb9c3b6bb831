// Display: shows the in-memory screen on the terminal, or its messages as plain lines.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/interfaces/terminal.hpp"
#include "screen/console.hpp"
#include "screen/screen_mode.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

class Display {
 public:
  Display(const TextScreen& screen, const Console& console, Terminal& terminal,
          ErrorStream& errors);
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Before a wait: paints the screen as it stands (on a console of cells, writes its cells). In
  // plain mode nothing is shown, but the lines so far are what an interrupt leaves on standard
  // error.
  void present();
  // Before the run's own text reaches the terminal (standard output, where that is the terminal):
  // in painted mode, the last paint now, the cursor at column 1 of a row of its own below the
  // picture, so that the text follows the picture instead of being painted over. Nothing in
  // another mode.
  void end_picture_for_text();
  // At the end of the run, whatever its ending: the last paint or the last showing of the cells,
  // which leaves the cursor below the picture, followed for a failed run by its reason line on
  // standard error, on a terminal on rows of its own; or, in plain mode, the plain log's lines on
  // standard error, trailing blanks trimmed, as UTF-8, the reason line after them. After
  // end_picture_for_text the picture is painted again only where it has changed since, on a
  // cleared terminal.
  void finish();

  ScreenMode mode() const { return mode_; }

 private:
  // The console's messages as plain UTF-8 lines, trailing blanks trimmed.
  std::string plain_lines() const;
  // The screen as it stands; the last paint leaves the cursor below the picture. A first paint,
  // or one with `clear`, clears the terminal before.
  void paint(bool last, bool clear = false);
  // After the last paint: the terminal's cursor on a row of its own, past a line end where the
  // picture leaves no row below it.
  void start_own_row();
  // The visible cells written to the console of cells, its cursor at `cursor`.
  void show_cells(CursorPosition cursor);

  const TextScreen& screen_;
  const Console& console_;
  Terminal& terminal_;
  CellConsole* cell_console_;
  ErrorStream& errors_;
  ScreenMode mode_;
  bool colours_;  // false when the user asked for no colours
  bool painted_before_ = false;
  int beeps_sounded_ = 0;
  // What end_picture_for_text painted, text following it; unset before.
  std::optional<std::array<ScreenCell, kVisibleCells>> painted_for_text_;
};

}  // namespace luvic
