// reserve_save_area and draw_window: framed windows that first save what they cover.
#include "screen/draw_window.hpp"

namespace luvic {

namespace {

// Draws a framed, titled window with a shadow straight into the screen's cells, after copying the
// cells it will cover into a slot of the save area. reserve_save_area supplies that area, and its
// saved_windows count, carried from one draw_window call to the next, selects the slot. Saving has
// to come before drawing, or the slot would hold the new window instead of what lay beneath.
constexpr TextAttribute kShadowAttribute = 8;

void put_word(std::uint8_t* at, std::uint16_t word) {
  at[0] = static_cast<std::uint8_t>(word & 0xFF);
  at[1] = static_cast<std::uint8_t>(word >> 8);
}

// The slot's header words and the cells the window and its shadow will cover, as they are now.
void save_covered_cells(const TextScreen& screen, std::uint8_t* slot, int x1, int y1, int x2,
                        int y2) {
  // The inclusive right corner adds one cell and the shadow two. A window from (15, 7) to (65, 15)
  // takes 53 cells in each of 10 rows, 1068 bytes with the 8 header bytes.
  const int cells_per_row = x2 - x1 + 3;
  const int rows = y2 - y1 + 2;
  put_word(slot + 0, static_cast<std::uint16_t>(160 * (y1 - 1) + 2 * (x1 - 1)));
  put_word(slot + 2, static_cast<std::uint16_t>(cells_per_row));
  put_word(slot + 4, static_cast<std::uint16_t>(rows));
  // The step in bytes from the end of one covered row to the start of the next, with 160 bytes to
  // a screen row: 54 for 53 cells. For 81 cells it is -2, stored as 65534.
  put_word(slot + 6,
           static_cast<std::uint16_t>(static_cast<std::int16_t>(160 - 2 * cells_per_row)));
  const std::size_t top_left = TextScreen::index(x1 - 1, y1 - 1);
  std::uint8_t* out = slot + 8;
  const std::uint8_t* slot_end = slot + kSaveSlotBytes;
  for (int k = 0; k < rows; ++k) {
    // After the header a slot has room for 2044 cells; the copy stops there, so it cannot run into
    // the next window's slot.
    for (int i = 0; i < cells_per_row && out + 2 <= slot_end; ++i) {
      std::size_t index = top_left + 80 * static_cast<std::size_t>(k) + static_cast<std::size_t>(i);
      ScreenCell cell = index < kScreenCells ? screen.cells[index] : ScreenCell{};
      *out++ = cell.character;
      *out++ = cell.attribute;
    }
  }
}

}  // namespace

StageOutcome reserve_save_area(MemorySource& memory, std::uint16_t paragraphs, SaveArea& area) {
  area.size = static_cast<std::size_t>(paragraphs) * 16;
  area.bytes = memory.reserve(area.size);
  return area.bytes ? StageOutcome::go_on() : StageOutcome::end_run();
}

void draw_window(TextScreen& screen, SaveArea& save_area, int x1, int y1, int x2, int y2, int style,
                 TextAttribute attribute, const ShortText& title) {
  if (save_area.saved_windows >= kMaxSavedWindows) return;
  // No frame set to draw with, or no room for a frame: such calls draw and save nothing.
  if (style < 0 || style > 4 || x2 < x1 + 1 || y2 < y1 + 2) return;
  const std::size_t slot_offset =
      static_cast<std::size_t>(save_area.saved_windows) * kSaveSlotBytes;
  if (slot_offset + kSaveSlotBytes <= save_area.size) {
    save_covered_cells(screen, save_area.bytes.get() + slot_offset, x1, y1, x2, y2);
  }

  const std::uint8_t* frame = kFrameSets[style];
  const std::size_t w = static_cast<std::size_t>(x2 - x1 - 1);
  const std::size_t h = static_cast<std::size_t>(y2 - y1 - 1);
  const std::size_t top = TextScreen::index(x1 - 1, y1 - 1);

  screen.set(top, {frame[0], attribute});
  for (std::size_t i = 1; i <= w; ++i) screen.set(top + i, {frame[1], attribute});
  screen.set(top + w + 1, {frame[2], attribute});

  for (std::size_t i = 0; i < title.length(); ++i) screen.set(top + 2 + i, {title[i], attribute});

  // Top to bottom matters: for a window from column 1 to 79 the second shadow cell falls on the
  // next row's left border, which is then drawn over it.
  for (std::size_t row = 1; row <= h; ++row) {
    const std::size_t r = top + 80 * row;
    screen.set(r, {frame[3], attribute});
    for (std::size_t i = 1; i <= w; ++i) screen.set(r + i, {32, attribute});
    screen.set(r + w + 1, {frame[3], attribute});
    screen.set_attribute(r + w + 2, kShadowAttribute);
    screen.set_attribute(r + w + 3, kShadowAttribute);
  }

  const std::size_t bottom = top + 80 * (h + 1);
  screen.set(bottom, {frame[4], attribute});
  for (std::size_t i = 1; i <= w; ++i) screen.set(bottom + i, {frame[1], attribute});
  screen.set(bottom + w + 1, {frame[5], attribute});
  screen.set_attribute(bottom + w + 2, kShadowAttribute);
  screen.set_attribute(bottom + w + 3, kShadowAttribute);

  const std::size_t shadow = top + 80 * (h + 2);
  for (std::size_t i = 2; i <= w + 3; ++i) screen.set_attribute(shadow + i, kShadowAttribute);

  // Counts the window even when the area was too small to save its cells.
  ++save_area.saved_windows;
}

}  // namespace luvic
