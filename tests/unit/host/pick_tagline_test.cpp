// pick_tagline with scripted draws: which line a draw picks, and what n the draw is asked for.
#include "host/pick_tagline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"

namespace luvic {
namespace {

using Draws = std::vector<std::uint64_t>;

struct TaglineCase {
  const char* name;
  std::string file;
  std::uint64_t draw;
  std::string expected;
  Draws asked;
  bool present = true;
  int failing_open = 0;
  std::string file_name = "TAGS.TXT";
};

const std::string kNoTaglineText(kNoTagline);
const std::string k300 = std::string(255, 'a') + std::string(45, 'b');

const TaglineCase kCases[] = {
    {.name = "MissingFileGivesTheFallback", .file = "", .draw = 0, .expected = kNoTaglineText,
     .asked = {}, .present = false},
    {.name = "EmptyNameGivesTheFallback", .file = "A\r\n", .draw = 0,
     .expected = kNoTaglineText, .asked = {}, .file_name = ""},
    {.name = "EmptyFileLeavesTheTagline", .file = "", .draw = 0, .expected = "", .asked = {}},
    {.name = "Byte26FirstIsAnEmptyFile", .file = "\x1A" "A\r\n", .draw = 0, .expected = "",
     .asked = {}},
    {.name = "OneLine", .file = "One", .draw = 0, .expected = "One", .asked = {1}},
    {.name = "OneLineWithLineEnd", .file = "One\r\n", .draw = 0, .expected = "One", .asked = {1}},
    {.name = "DrawOnePicksTheFirstLine", .file = "A\r\nB\r\n", .draw = 1, .expected = "A",
     .asked = {2}},
    {.name = "DrawZeroPicksTheLastLine", .file = "A\r\nB\r\n", .draw = 0, .expected = "B",
     .asked = {2}},
    {.name = "DrawCountMinusOne", .file = "A\rB\rC", .draw = 2, .expected = "B", .asked = {3}},
    {.name = "OneEmptyLineCountsAsOne", .file = "\r\n", .draw = 0, .expected = "", .asked = {1}},
    {.name = "EmptyLineInsideCanBePicked", .file = "A\r\n\r\nC\r\n", .draw = 2, .expected = "",
     .asked = {3}},
    {.name = "LongLineGivesItsFirst255", .file = k300 + "\r\nB\r\n", .draw = 1,
     .expected = std::string(255, 'a'), .asked = {2}},
    {.name = "LongLineCountsAsOne", .file = k300 + "\r\nB\r\n", .draw = 0, .expected = "B",
     .asked = {2}},
    {.name = "BlanksOfThePickedLineStay", .file = "  x  \r\nB", .draw = 1, .expected = "  x  ",
     .asked = {2}},
    {.name = "LoneLfFileIsOneLine", .file = "A\nB\nC\n", .draw = 0, .expected = "A\nB\nC\n",
     .asked = {1}},
    {.name = "Byte26MidFileEndsTheText", .file = "A\r\nB\r\n\x1A" "C\r\nD\r\n", .draw = 0,
     .expected = "B", .asked = {2}},
    {.name = "SecondOpenFailingGivesAnEmptyLine", .file = "A\r\nB", .draw = 1, .expected = "",
     .asked = {2}, .failing_open = 2},
    {.name = "SecondOpenFailingKeepsTheLastLineForDrawZero", .file = "A\r\nB", .draw = 0,
     .expected = "B", .asked = {2}, .failing_open = 2},
};

class PickTagline : public testing::TestWithParam<TaglineCase> {};

TEST_P(PickTagline, PicksTheDrawnLine) {
  const TaglineCase& c = GetParam();
  FakeFileSystem files;
  if (c.present) files.add_file("TAGS.TXT", c.file);
  if (c.failing_open) files.fail(FakeOperation::open, c.failing_open);
  FakeRandom random;
  random.draws = {c.draw};
  RunState state;
  state.tagline_file = ShortText(c.file_name);
  pick_tagline(state, files, random);
  EXPECT_EQ(state.tagline.view(), c.expected);
  EXPECT_EQ(random.asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickTagline, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

struct LargeFileCase {
  const char* name;
  std::uint64_t draw;
  std::string expected;
};

class PickTaglineLargeFile : public testing::TestWithParam<LargeFileCase> {};

// More than 65,535 lines: the count is not cut to 16 bits, so every line can be drawn.
TEST_P(PickTaglineLargeFile, DrawsFromEveryLine) {
  constexpr int kLines = 70000;
  std::string bytes;
  for (int i = 1; i <= kLines; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  FakeFileSystem files;
  files.add_file("TAGS.TXT", std::move(bytes));
  FakeRandom random;
  random.draws = {GetParam().draw};
  RunState state;
  state.tagline_file = "TAGS.TXT";
  pick_tagline(state, files, random);
  EXPECT_EQ(random.asked, Draws{kLines});
  EXPECT_EQ(state.tagline.view(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickTaglineLargeFile,
                         testing::Values(LargeFileCase{"DrawZero", 0, "L70000"},
                                         LargeFileCase{"DrawOne", 1, "L1"},
                                         LargeFileCase{"DrawPast16Bits", 65537, "L65537"},
                                         LargeFileCase{"DrawCountMinusOne", 69999, "L69999"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
