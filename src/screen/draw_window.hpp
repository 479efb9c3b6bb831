// Framed windows: the 64 KB save area and draw_window, which saves what a window covers.
#pragma once

#include <cstdint>
#include <memory>

#include "common/short_text.hpp"
#include "common/stage_outcome.hpp"
#include "platform/interfaces/memory_source.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

inline constexpr std::uint16_t kSaveAreaParagraphs = 4096;  // 16 bytes each: 64 KB
inline constexpr std::size_t kSaveSlotBytes = 4096;
inline constexpr std::uint16_t kMaxSavedWindows = 16;

// The block in which each drawn window keeps the cells it covered, one 4096-byte slot a window.
struct SaveArea {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::uint16_t saved_windows = 0;
};

// Reserves paragraphs x 16 bytes as `area`. When the memory cannot be had `area` has no bytes,
// and the run ends with no message.
StageOutcome reserve_save_area(MemorySource& memory, std::uint16_t paragraphs, SaveArea& area);

// Frame styles 0 to 4: corners and lines, in the order top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right.
// clang-format off
inline constexpr std::uint8_t kFrameSets[5][6] = {
    {32, 32, 32, 32, 32, 32},
    {218, 196, 191, 179, 192, 217},
    {201, 205, 187, 186, 200, 188},
    {214, 196, 183, 186, 211, 189},
    {213, 205, 184, 179, 212, 190},
};
// clang-format on

// Saves the rectangle from (x1, y1) to two columns right of and one row below (x2, y2) into the
// next free slot, then draws the frame, the title from two cells right of the top-left corner and
// a shadow of attribute 8. Corners are 1-based and inclusive. With 16 windows drawn it does
// nothing, and so does a call with a style above 4, x2 < x1 + 1 or y2 < y1 + 2. Cells that
// would fall outside the 4000 are not written.
void draw_window(TextScreen& screen, SaveArea& save_area, int x1, int y1, int x2, int y2, int style,
                 TextAttribute attribute, const ShortText& title);

}  // namespace luvic
