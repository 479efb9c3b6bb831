// console_cells: each cell's glyph in UTF-16 and its attribute without blink, clipped to the
// console.
#include "platform/shared/console_cells.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace luvic {
namespace {

// 80 columns by 25 rows, two bytes for each cell: first the character, then its attribute.
std::vector<std::uint8_t> blank_screen() { return std::vector<std::uint8_t>(4000, 0); }

struct CellCase {
  std::string name;
  std::uint8_t character;
  std::uint8_t attribute;
  char16_t glyph;
  std::uint16_t attributes;
};

class ConsoleCellsConversion : public testing::TestWithParam<CellCase> {};

TEST_P(ConsoleCellsConversion, GivesTheGlyphAndTheAttributeWithoutBlink) {
  const CellCase& c = GetParam();
  std::vector<std::uint8_t> screen = blank_screen();
  // Cell 81 is 1 * 80 + 1, so its bytes are 162 and 163. A place off the first row and column also
  // shows whether rows and columns are mixed up.
  screen[2 * 81] = c.character;  // column 1 of row 1
  screen[2 * 81 + 1] = c.attribute;
  const std::vector<ConsoleCell> cells = console_cells(screen, 80, 25);
  // The size is asserted first because cells[81] is read next.
  ASSERT_EQ(cells.size(), 2000u);
  EXPECT_EQ(cells[81], (ConsoleCell{c.glyph, c.attributes}))
      << "got U+" << std::hex << static_cast<int>(cells[81].character) << " attributes 0x"
      << cells[81].attributes;
}

// The top bit of the attribute is the blink and is cleared: 0x8E becomes 0x0E and 0xFF becomes
// 0x7F. The other seven bits stay as they are. Character 0 comes out as a blank, whereas other
// control bytes such as 0x01 have glyphs of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleCellsConversion,
    testing::Values(CellCase{"ClearedCellIsABlankInBlack", 0, 0x00, u' ', 0x00},
                    CellCase{"LetterKeepsItsColours", 'A', 0x1F, u'A', 0x1F},
                    CellCase{"BlinkIsDroppedNotShownAsBrightBackground", 'x', 0x8E, u'x', 0x0E},
                    CellCase{"BackgroundBitsStay", 0xDB, 0x70, u'\u2588', 0x70},
                    CellCase{"WhiteOnGreyBlinkingKeepsGrey", 'B', 0xFF, u'B', 0x7F},
                    CellCase{"DoubleFrameCorner", 0xC9, 0x3F, u'\u2554', 0x3F},
                    CellCase{"ShadowAttribute", 0xB0, 0x08, u'\u2591', 0x08},
                    CellCase{"ControlByteShowsItsGlyph", 0x01, 0x07, u'\u263A', 0x07},
                    CellCase{"ByteAbove127IsCodePage437", 0x84, 0x07, u'\u00E4', 0x07},
                    CellCase{"Byte255IsANoBreakSpace", 0xFF, 0x07, u'\u00A0', 0x07}),
    test_support::CaseName());

// `cells` is the clipped width times the clipped height.
struct ClipCase {
  std::string name;
  int columns;
  int rows;
  std::size_t cells;
};

class ConsoleCellsClipping : public testing::TestWithParam<ClipCase> {};

// A console smaller than the screen takes its top-left part; a larger one no more than 80x25.
TEST_P(ConsoleCellsClipping, TakesTheTopLeftPartRowByRow) {
  const ClipCase& c = GetParam();
  std::vector<std::uint8_t> screen = blank_screen();
  for (int row = 0; row < 25; ++row) {
    // Only the character bytes are written, from `A` in row 0 to `Y` in row 24, so a cell's letter
    // names the screen row it came from.
    for (int column = 0; column < 80; ++column) screen[2 * (row * 80 + column)] = 'A' + row;
  }
  const std::vector<ConsoleCell> cells = console_cells(screen, c.columns, c.rows);
  ASSERT_EQ(cells.size(), c.cells);
  // The rows of the result are as wide as the clipped console. At 40 columns cell 40 begins row 1
  // and must be `B`; with 80 it would still be `A`. A width of 0 gives no cells, so the division
  // below is not reached.
  const int width = std::clamp(c.columns, 0, 80);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(cells[i].character, u'A' + static_cast<int>(i) / width) << "cell " << i;
  }
}

// The wide and tall case exceeds the screen both ways and is held to 80 * 25 = 2000.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleCellsClipping,
                         testing::Values(ClipCase{"WholeScreen", 80, 25, 2000},
                                         ClipCase{"NarrowAndShortConsole", 40, 10, 400},
                                         ClipCase{"WideAndTallBuffer", 120, 9001, 2000},
                                         ClipCase{"NoRoomAtAll", 0, 25, 0}),
                         test_support::CaseName());

// Ten bytes fill cells 0 to 4, with `Z` as both character and attribute; its top bit is clear, so
// the attribute comes through unchanged. From cell 5 on there are no bytes, yet a full row of 80
// must still be given.
TEST(ConsoleCells, CellsMissingFromAShortScreenAreBlank) {
  const std::vector<std::uint8_t> screen(10, 'Z');
  const std::vector<ConsoleCell> cells = console_cells(screen, 80, 1);
  ASSERT_EQ(cells.size(), 80u);
  EXPECT_EQ(cells[4], (ConsoleCell{u'Z', 'Z'}));
  EXPECT_EQ(cells[5], ConsoleCell{});
}

}  // namespace
}  // namespace luvic
