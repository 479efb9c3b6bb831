// pick_tagline with scripted draws: which line a draw picks, and what n the draw is asked for.
#include "host/pick_tagline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"

namespace luvic {
namespace {

using Draws = std::vector<std::uint64_t>;

// How the tagline file stands: there, missing, named by an empty name, or refusing its second
// open.
enum class Setup { present, missing, empty_name, second_open_fails };

// `asked` lists the n of each draw in order. An empty list means that no draw may be made, as for
// a file with no lines, where there is nothing to choose from.
struct TaglineCase {
  const char* name;
  Setup setup;
  std::string file;
  std::uint64_t draw;
  std::string expected;
  Draws asked;
};

// Built from the constant the code itself uses, so a change to the fallback text needs no change
// here.
const std::string kFallback(kNoTagline);
const std::string k300 = std::string(255, 'a') + std::string(45, 'b');
const std::string k255(255, 'a');
const Setup kPresent = Setup::present;

// A draw k from 1 to n-1 picks line k, and 0 picks the last line, so draws 0 to n-1 reach each
// line once: "A\rB\rC" asks for 3, and draw 2 gives "B". Byte 26 is written in octal because such
// an escape ends after three digits; a hexadecimal one would take the "A" behind it as a further
// digit.
const TaglineCase kCases[] = {
    {"MissingFileGivesTheFallback", Setup::missing, "", 0, kFallback, {}},
    {"EmptyNameGivesTheFallback", Setup::empty_name, "A\r\n", 0, kFallback, {}},
    {"EmptyFileLeavesTheTagline", kPresent, "", 0, "", {}},
    {"Byte26FirstIsAnEmptyFile", kPresent, "\032A\r\n", 0, "", {}},
    {"OneLine", kPresent, "One", 0, "One", {1}},
    {"OneLineWithLineEnd", kPresent, "One\r\n", 0, "One", {1}},
    {"DrawOnePicksTheFirstLine", kPresent, "A\r\nB\r\n", 1, "A", {2}},
    {"DrawZeroPicksTheLastLine", kPresent, "A\r\nB\r\n", 0, "B", {2}},
    {"DrawCountMinusOne", kPresent, "A\rB\rC", 2, "B", {3}},
    {"OneEmptyLineCountsAsOne", kPresent, "\r\n", 0, "", {1}},
    {"EmptyLineInsideCanBePicked", kPresent, "A\r\n\r\nC\r\n", 2, "", {3}},
    {"LongLineGivesItsFirst255", kPresent, k300 + "\r\nB\r\n", 1, k255, {2}},
    {"LongLineCountsAsOne", kPresent, k300 + "\r\nB\r\n", 0, "B", {2}},
    {"BlanksOfThePickedLineStay", kPresent, "  x  \r\nB", 1, "  x  ", {2}},
    {"LoneLfFileIsOneLine", kPresent, "A\nB\nC\n", 0, "A\nB\nC\n", {1}},
    {"Byte26MidFileEndsTheText", kPresent, "A\r\nB\r\n\032C\r\nD\r\n", 0, "B", {2}},
    {"SecondOpenFailingGivesAnEmptyLine", Setup::second_open_fails, "A\r\nB", 1, "", {2}},
    {"SecondOpenFailingKeepsTheLastLineForDrawZero",
     Setup::second_open_fails,
     "A\r\nB",
     0,
     "B",
     {2}},
};

class PickTagline : public testing::TestWithParam<TaglineCase> {};

TEST_P(PickTagline, PicksTheDrawnLine) {
  const TaglineCase& c = GetParam();
  FakeFileSystem files;
  if (c.setup != Setup::missing) files.add_file("TAGS.TXT", c.file);
  // The first open must still succeed, since the lines are counted and the draw made before the
  // file is opened again. With two lines, draw 1 then finds nothing to read and gives an empty
  // line, while draw 0 still gives "B".
  if (c.setup == Setup::second_open_fails) files.fail(FakeOperation::open, "TAGS.TXT", 2);
  FakeRandom random;
  random.draws = {c.draw};
  RunState state;
  // In the empty-name case TAGS.TXT does exist, so a result of "A" would show that the name had
  // been ignored.
  state.tagline_file = c.setup == Setup::empty_name ? "" : "TAGS.TXT";
  pick_tagline(state, files, random);
  EXPECT_EQ(state.tagline.view(), c.expected);
  EXPECT_EQ(random.asked, c.asked);
  // The fallback text alone would not show whether something had been opened on the way, so the
  // event list is checked as well.
  if (c.setup == Setup::empty_name) {
    EXPECT_EQ(files.events(), std::vector<std::string>{}) << "standard input is never read";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PickTagline, testing::ValuesIn(kCases), test_support::CaseName());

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
  // 'L', not "L": "L" + a string is a g++ 12 false positive at -O3 (-Wstringop-overflow).
  for (int i = 1; i <= kLines; ++i) bytes += 'L' + std::to_string(i) + "\r\n";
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

// Draw 65537 cut to 16 bits would be 1 and give "L1" in place of "L65537".
INSTANTIATE_TEST_SUITE_P(Cases, PickTaglineLargeFile,
                         testing::Values(LargeFileCase{"DrawZero", 0, "L70000"},
                                         LargeFileCase{"DrawOne", 1, "L1"},
                                         LargeFileCase{"DrawPast16Bits", 65537, "L65537"},
                                         LargeFileCase{"DrawCountMinusOne", 69999, "L69999"}),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
