// Fuzz target: the terminal painter on any cells, cursor and terminal size. Its bytes must hold
// only its own escape sequences and printable UTF-8, one glyph per cell that fits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "require.hpp"
#include "screen/paint_screen.hpp"
#include "support/terminal_emulator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  CursorPosition cursor;
  cursor.column = provider.ConsumeIntegralInRange<int>(1, kScreenColumns);
  cursor.row = provider.ConsumeIntegralInRange<int>(1, kScreenRows);
  TerminalSize terminal;
  terminal.rows = provider.ConsumeIntegral<std::uint16_t>() % 40;
  terminal.columns = provider.ConsumeIntegral<std::uint16_t>() % 120;
  const bool first_paint = provider.ConsumeBool();
  std::vector<std::uint8_t> bytes = provider.ConsumeRemainingBytes<std::uint8_t>();
  TextScreen screen;
  for (std::size_t i = 0; i < kScreenCells && 2 * i + 1 < bytes.size(); ++i) {
    screen.cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
  }

  const std::string painted = paint_screen(screen, cursor, terminal, first_paint);
  const int rows = terminal.rows > 0 ? std::min(terminal.rows, kScreenRows) : kScreenRows;
  const int columns =
      terminal.columns > 0 ? std::min(terminal.columns, kScreenColumns) : kScreenColumns;
  test_support::TerminalEmulator seen(terminal.rows > 0 ? terminal.rows : kScreenRows,
                                      terminal.columns > 0 ? terminal.columns : kScreenColumns);
  seen.feed(painted);
  require(seen.problems().empty());
  // One move per row, each followed by exactly the row's glyphs, then the cursor's move.
  const std::vector<int>& glyphs = seen.glyphs_after_moves();
  require(seen.glyphs_before_any_move() == 0);
  require(glyphs.size() == static_cast<std::size_t>(rows) + 1);
  for (int row = 0; row < rows; ++row) require(glyphs[row] == columns);
  require(glyphs.back() == 0);
  require(seen.cursor_row() == std::min(cursor.row, rows));
  require(seen.cursor_column() == std::min(cursor.column, columns));
  return 0;
}
