// draw_window and reserve_save_area: frames, titles, shadows and save slots of the run's windows.
#include "screen/draw_window.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "unit/screen/expected_screen.hpp"
#include "unit/screen/screen_diff.hpp"

namespace luvic {
namespace {

// Draws windows on a patterned screen and compares the whole result with a screen built cell by
// cell, then reads the raw save area to see what was kept. The fixture gives each test a fresh
// 16-slot area, so slot numbers follow the order of the draw_window calls. The parameterized
// suites reuse the scheme for refused arguments and for the frame styles, and two last tests cover
// the reservation itself. Expected cells are 0-based while the corners passed to draw_window are
// 1-based and include the frame: 15, 7, 65, 15 frames columns 14 to 64 of rows 6 to 14.
constexpr std::string_view kInfoTitle = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD[ LUVIC Info ]";

// A screen where every cell differs from its neighbours, so that a copy or a shadow that takes
// the wrong cell shows.
TextScreen patterned_screen() {
  TextScreen screen;
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    // Characters run from 33 to 122 and attributes from 1 to 7, so neither the window's blanks
    // (32) nor the shadow's attribute 8 can already be in the pattern. A cell wrongly blanked or
    // darkened therefore differs.
    screen.cells[i] = {static_cast<std::uint8_t>('!' + i % 90),
                       static_cast<TextAttribute>(1 + i % 7)};
  }
  return screen;
}

class DrawWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_.fails = false;
    ASSERT_FALSE(reserve_save_area(memory_, kSaveAreaParagraphs, area_).run_ends());
    screen_ = patterned_screen();
  }

  // Reads a 16-bit header word, low byte first: bytes 220 and 3 give 3 * 256 + 220 = 988. Slots
  // lie 4096 bytes apart.
  std::uint16_t word(int slot, int byte) const {
    const std::uint8_t* at = area_.bytes.get() + slot * 4096 + byte;
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
  }
  // The cells saved in a slot, in the order they were saved.
  std::vector<ScreenCell> saved_cells(int slot, std::size_t count) const {
    std::vector<ScreenCell> cells;
    // The cells follow the four header words, hence the 8, as pairs of character and attribute.
    const std::uint8_t* at = area_.bytes.get() + slot * 4096 + 8;
    for (std::size_t i = 0; i < count; ++i) cells.push_back({at[2 * i], at[2 * i + 1]});
    return cells;
  }
  // The cells of the rectangle the slot should hold, read from `screen`.
  static std::vector<ScreenCell> rectangle(const TextScreen& screen, int column, int row, int width,
                                           int height) {
    std::vector<ScreenCell> cells;
    for (int k = 0; k < height; ++k) {
      // The index is linear, so a width past column 79 goes on in the next row, just as an
      // 81-column save does.
      for (int i = 0; i < width; ++i) cells.push_back(screen.cells[(row + k) * 80 + column + i]);
    }
    return cells;
  }

  FakeMemory memory_;
  SaveArea area_;
  TextScreen screen_;
};

TEST_F(DrawWindow, InfoWindowCellsShadowAndSlot) {
  const TextScreen before = screen_;
  draw_window(screen_, area_, 15, 7, 65, 15, 2, 63, kInfoTitle);

  ExpectedScreen expected(before);
  expected.repeat(14, 6, 1, 201, 63).repeat(15, 6, 49, 205, 63).repeat(64, 6, 1, 187, 63);
  expected.text(16, 6, kInfoTitle, 63);
  for (int row = 7; row <= 13; ++row) {
    expected.repeat(14, row, 1, 186, 63).repeat(15, row, 49, 32, 63).repeat(64, row, 1, 186, 63);
  }
  expected.repeat(14, 14, 1, 200, 63).repeat(15, 14, 49, 205, 63).repeat(64, 14, 1, 188, 63);
  // The shadow starts one row below the top and is two columns wide; its bottom row starts two
  // columns in. It keeps the characters and changes the attribute.
  for (int row = 7; row <= 14; ++row) expected.darken(65, row, 2);
  expected.darken(16, 15, 51);
  EXPECT_TRUE(same_screen(expected.screen(), screen_));

  // The header holds the byte offset of the top-left cell (6 * 160 + 2 * 14 = 988), the saved
  // width and height with the shadow (51 + 2 and 9 + 1), and the bytes to skip from the end of one
  // saved row to the next (160 - 2 * 53 = 54).
  EXPECT_EQ(word(0, 0), 988);
  EXPECT_EQ(word(0, 2), 53);
  EXPECT_EQ(word(0, 4), 10);
  EXPECT_EQ(word(0, 6), 54);
  EXPECT_EQ(saved_cells(0, 530), rectangle(before, 14, 6, 53, 10));
  EXPECT_EQ(area_.saved_windows, 1);
}

TEST_F(DrawWindow, OriginWindowAsTheSecondShadowRunsOnIntoTheNextRows) {
  draw_window(screen_, area_, 15, 7, 65, 15, 2, 63, kInfoTitle);
  const TextScreen before = screen_;
  draw_window(screen_, area_, 1, 19, 79, 21, 1, 79, "[ OriGin: ]");

  ExpectedScreen expected(before);
  expected.repeat(0, 18, 1, 218, 79).repeat(1, 18, 77, 196, 79).repeat(78, 18, 1, 191, 79);
  expected.text(2, 18, "[ OriGin: ]", 79);
  expected.repeat(0, 19, 1, 179, 79).repeat(1, 19, 77, 32, 79).repeat(78, 19, 1, 179, 79);
  // The bottom-left corner paints over the second shadow cell of the inner row.
  expected.repeat(0, 20, 1, 192, 79).repeat(1, 20, 77, 196, 79).repeat(78, 20, 1, 217, 79);
  // The frame ends at column 78, so each shadow pair splits: one cell at column 79, the other at
  // column 0 of the next row. The bottom shadow has 79 cells from (2, 21), the last of which is
  // (0, 22).
  expected.darken(79, 19, 1).darken(79, 20, 1).darken(0, 21, 1).darken(2, 21, 78).darken(0, 22, 1);
  EXPECT_TRUE(same_screen(expected.screen(), screen_));
  EXPECT_EQ(screen_.at(79, 18), before.at(79, 18));
  EXPECT_EQ(screen_.at(1, 21), before.at(1, 21));

  EXPECT_EQ(word(1, 0), 2880);
  EXPECT_EQ(word(1, 2), 81);
  EXPECT_EQ(word(1, 4), 4);
  // A saved row of 81 cells takes 162 bytes, two more than a screen row, so the skip is negative
  // and is read back here as unsigned.
  EXPECT_EQ(word(1, 6), 65534);  // -2
  EXPECT_EQ(saved_cells(1, 324), rectangle(before, 0, 18, 81, 4));
  EXPECT_EQ(area_.saved_windows, 2);
}

TEST_F(DrawWindow, NoLineCellsWhenTheWindowIsTwoColumnsWide) {
  const TextScreen before = screen_;
  draw_window(screen_, area_, 10, 5, 11, 8, 1, 0x1E, "AB");

  ExpectedScreen expected(before);
  // The title starts two columns right of the left edge whatever the width, so here it lands
  // outside the frame, on columns 11 and 12.
  expected.repeat(9, 4, 1, 218, 0x1E).repeat(10, 4, 1, 191, 0x1E).text(11, 4, "AB", 0x1E);
  for (int row = 5; row <= 6; ++row) {
    expected.repeat(9, row, 2, 179, 0x1E).darken(11, row, 2);
  }
  expected.repeat(9, 7, 1, 192, 0x1E).repeat(10, 7, 1, 217, 0x1E).darken(11, 7, 2);
  expected.darken(11, 8, 2);
  EXPECT_TRUE(same_screen(expected.screen(), screen_));
  EXPECT_EQ(word(0, 0), 160 * 4 + 2 * 9);
  EXPECT_EQ(word(0, 2), 4);
  EXPECT_EQ(word(0, 4), 5);
  EXPECT_EQ(word(0, 6), 152);
}

TEST_F(DrawWindow, SeventeenthWindowChangesNothing) {
  // Sixteen windows fill the 65536 bytes, at 4096 each.
  for (int i = 0; i < 16; ++i) draw_window(screen_, area_, 1 + i, 1, 5 + i, 4, 1, 0x17, "t");
  ASSERT_EQ(area_.saved_windows, 16);
  const TextScreen screen_before = screen_;
  std::vector<std::uint8_t> area_before(area_.bytes.get(), area_.bytes.get() + area_.size);

  draw_window(screen_, area_, 40, 10, 60, 20, 2, 0x4F, "seventeenth");

  EXPECT_TRUE(same_screen(screen_before, screen_));
  // Comparing every byte also catches a write into an occupied slot, which the screen and the
  // counter would not reveal.
  EXPECT_EQ(std::vector<std::uint8_t>(area_.bytes.get(), area_.bytes.get() + area_.size),
            area_before);
  EXPECT_EQ(area_.saved_windows, 16);
}

struct RefusedCase {
  const char* name;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
  // Frame corners as passed to draw_window. Two columns are enough for a window, but two rows are
  // not: rows 5 to 6 leave no inner row.
  int x1, y1, x2, y2, style;
};

// DrawWindow already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedWindow : public DrawWindow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWindow, DrawsAndSavesNothing) {
  const RefusedCase& c = GetParam();
  const TextScreen before = screen_;
  draw_window(screen_, area_, c.x1, c.y1, c.x2, c.y2, c.style, 0x1E, "title");
  EXPECT_TRUE(same_screen(before, screen_));
  EXPECT_EQ(area_.saved_windows, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, RefusedWindow, ::testing::Values(
    RefusedCase{"StyleAbove4", 10, 5, 20, 10, 5},
    RefusedCase{"NegativeStyle", 10, 5, 20, 10, -1},
    RefusedCase{"NoColumnForTheFrame", 10, 5, 10, 10, 1},
    RefusedCase{"NoInnerRow", 10, 5, 20, 6, 1}),
    test_support::CaseName());
// clang-format on

// Each style's six frame characters, in the order top-left, line, top-right, vertical,
// bottom-left, bottom-right; style 0 draws the frame as blanks.
struct FrameCase {
  const char* name;
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
  int style;
  std::uint8_t pieces[6];
};

class FrameStyle : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameStyle, DrawsItsFramePieces) {
  const FrameCase& c = GetParam();
  FakeMemory memory;
  SaveArea area;
  ASSERT_FALSE(reserve_save_area(memory, kSaveAreaParagraphs, area).run_ends());
  TextScreen screen = patterned_screen();
  const TextScreen before = screen;
  draw_window(screen, area, 5, 3, 12, 6, c.style, 0x70, "T");

  ExpectedScreen expected(before);
  const std::uint8_t* f = c.pieces;
  expected.repeat(4, 2, 1, f[0], 0x70).repeat(5, 2, 6, f[1], 0x70).repeat(11, 2, 1, f[2], 0x70);
  expected.text(6, 2, "T", 0x70);
  for (int row = 3; row <= 4; ++row) {
    expected.repeat(4, row, 1, f[3], 0x70)
        .repeat(5, row, 6, 32, 0x70)
        .repeat(11, row, 1, f[3], 0x70);
    expected.darken(12, row, 2);
  }
  expected.repeat(4, 5, 1, f[4], 0x70).repeat(5, 5, 6, f[1], 0x70).repeat(11, 5, 1, f[5], 0x70);
  expected.darken(12, 5, 2).darken(6, 6, 8);
  EXPECT_TRUE(same_screen(expected.screen(), screen));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Styles, FrameStyle, ::testing::Values(
    FrameCase{"BlankBlock", 0, {32, 32, 32, 32, 32, 32}},
    FrameCase{"SingleLines", 1, {218, 196, 191, 179, 192, 217}},
    FrameCase{"DoubleLines", 2, {201, 205, 187, 186, 200, 188}},
    FrameCase{"DoubleVerticals", 3, {214, 196, 183, 186, 211, 189}},
    FrameCase{"DoubleHorizontals", 4, {213, 205, 184, 179, 212, 190}}),
    test_support::CaseName());
// clang-format on

TEST(ReserveSaveArea, TakesSixtyFourKilobytesOnce) {
  FakeMemory memory;
  SaveArea area;
  EXPECT_FALSE(reserve_save_area(memory, kSaveAreaParagraphs, area).run_ends());
  EXPECT_EQ(memory.reserved, std::vector<std::size_t>{65536});
  EXPECT_EQ(area.size, 65536u);
  EXPECT_EQ(area.saved_windows, 0);
}

TEST(ReserveSaveArea, EndsTheRunWhenTheMemoryCannotBeHad) {
  FakeMemory memory;
  memory.fails = true;
  SaveArea area;
  const StageOutcome outcome = reserve_save_area(memory, kSaveAreaParagraphs, area);
  EXPECT_TRUE(outcome.run_ends());
  EXPECT_FALSE(outcome.reason().failed()) << "no file behind it";
  EXPECT_EQ(area.bytes, nullptr);
}

}  // namespace
}  // namespace luvic
