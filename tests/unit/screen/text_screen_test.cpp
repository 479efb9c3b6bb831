// clear_video and put_text: every cell cleared, texts running on linearly past column 79.
#include "screen/text_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"
#include "unit/screen/expected_screen.hpp"
#include "unit/screen/screen_diff.hpp"

namespace luvic {
namespace {

TEST(ClearVideo, ZeroesAllFourThousandCellsOfAFullScreen) {
  TextScreen screen;
  screen.cells.fill({'X', 0x4E});
  clear_video(screen);
  EXPECT_TRUE(same_screen(ExpectedScreen().screen(), screen));
}

struct PutTextCase {
  const char* name;
  friend void PrintTo(const PutTextCase& c, std::ostream* os) { *os << c.name; }
  int column, row;
  std::string text;
  // Where the text's characters must land, as (column, row) of its first character and how many
  // land on each of the rows from there.
  std::vector<std::pair<int, int>> pieces;  // (first column, count) per row
};

class PutText : public ::testing::TestWithParam<PutTextCase> {};

TEST_P(PutText, LandsInTheCellsItNames) {
  const PutTextCase& c = GetParam();
  TextScreen screen;
  clear_video(screen);
  put_text(screen, c.column, c.row, ShortText(c.text), 0x30);

  ExpectedScreen expected;
  std::size_t used = 0;
  int row = c.row;
  for (auto [first_column, count] : c.pieces) {
    expected.text(first_column, row++, c.text.substr(used, count), 0x30);
    used += count;
  }
  EXPECT_TRUE(same_screen(expected.screen(), screen));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PutText, ::testing::Values(
    PutTextCase{"FifteenAtColumn70RunOn", 70, 5, "ABCDEFGHIJKLMNO", {{70, 10}, {0, 5}}},
    PutTextCase{"EightyAtColumn0FillOneRow", 0, 7, std::string(80, 'r'), {{0, 80}}},
    PutTextCase{"RunOnBehindTheVisibleScreen", 75, 24, "0123456789", {{75, 5}, {0, 5}}},
    PutTextCase{"ControlBytesAreCharacters", 3, 3, "\a\n\r\x1B", {{3, 4}}}),
    test_support::CaseName());
// clang-format on

TEST(PutText, DropsWhatPassesTheLastCell) {
  TextScreen screen;
  clear_video(screen);
  put_text(screen, 75, 49, "0123456789", 0x30);
  EXPECT_TRUE(same_screen(ExpectedScreen().text(75, 49, "01234", 0x30).screen(), screen));
}

}  // namespace
}  // namespace luvic
