// The DOS text-file rules of TextReader, and of the speed engine's BlockReader, with reads cut so
// that line ends cross buffer edges.
#include "common/text_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/block_reader.hpp"
#include "unit/common/reader_cases.hpp"

namespace luvic {
namespace {

class TextReaderRules : public ReaderRules {};

// The same rules from the code of record and from the engine.
template <typename Reader>
void expect_the_lines_then_empty_ones(const ReaderCase& c, std::size_t chunk) {
  Source<Reader> source(c.bytes, chunk);
  std::vector<std::string> lines;
  while (!source.reader().ended()) {
    lines.push_back(source.read_line());
    ASSERT_LE(lines.size(), c.lines.size() + 1) << "the text never ends";
  }
  EXPECT_EQ(lines, c.lines);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(source.read_line(), "");
  EXPECT_TRUE(source.reader().ended());
  EXPECT_FALSE(source.reader().error().failed());
}

template <typename Reader>
void expect_skip_to_land_where_reading_would(const ReaderCase& c, std::size_t chunk) {
  for (std::size_t k = 0; k <= c.lines.size(); ++k) {
    Source<Reader> source(c.bytes, chunk);
    EXPECT_EQ(source.reader().skip_lines(k), k);
    std::string expected = k < c.lines.size() ? c.lines[k] : "";
    EXPECT_EQ(source.read_line(), expected) << "after skipping " << k;
  }
  Source<Reader> source(c.bytes, chunk);
  EXPECT_EQ(source.reader().skip_lines(c.lines.size() + 5), c.lines.size());
}

TEST_P(TextReaderRules, ReadLineGivesTheLinesThenEmptyOnes) {
  expect_the_lines_then_empty_ones<TextReader>(c(), chunk());
  expect_the_lines_then_empty_ones<engine::BlockReader>(c(), chunk());
}

TEST_P(TextReaderRules, SkipLinesLandsOnTheLineReadLineWouldGive) {
  expect_skip_to_land_where_reading_would<TextReader>(c(), chunk());
  expect_skip_to_land_where_reading_would<engine::BlockReader>(c(), chunk());
}

TEST_P(TextReaderRules, CountLinesAgreesWithReadLine) {
  Source<TextReader> source(c().bytes, chunk());
  EXPECT_EQ(source.reader().count_lines(), c().lines.size());
  EXPECT_TRUE(source.reader().ended());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReaderRules, reader_rule_cases(), reader_rule_name);

struct FailureCase {
  const char* name;
  std::size_t chunk;
  // Counts from 1, so 2 lets the first read succeed and fails the second.
  int failing_read;
  std::vector<std::string> lines;
};

class TextReaderReadError : public testing::TestWithParam<FailureCase> {};

template <typename Reader>
void expect_the_text_to_end_at_the_error(const FailureCase& c) {
  Source<Reader> source("AB\r\nCD\r\nEF\r\n", c.chunk);
  source.files().fail(FakeOperation::read, "F", c.failing_read);
  std::vector<std::string> lines;
  while (!source.reader().ended()) lines.push_back(source.read_line());
  EXPECT_EQ(lines, c.lines);
  EXPECT_TRUE(source.reader().failed());
  // The read's own reason, for the log: which file, and why.
  EXPECT_EQ(source.reader().error().kind, FileErrorKind::other);
  EXPECT_EQ(source.reader().error().path, "F");
  EXPECT_EQ(source.read_line(), "");
}

TEST_P(TextReaderReadError, EndsTheTextAndIsReported) {
  expect_the_text_to_end_at_the_error<TextReader>(GetParam());
  expect_the_text_to_end_at_the_error<engine::BlockReader>(GetParam());
}

// Reads of 4 bytes bring in "AB" with its line end before the failure, so only "AB" comes out.
// Reads of 5 bring in the C as well, which is kept as a last line although its D was never read.
INSTANTIATE_TEST_SUITE_P(Cases, TextReaderReadError,
                         testing::Values(FailureCase{"OnTheFirstRead", SIZE_MAX, 1, {}},
                                         FailureCase{"AfterWholeLines", 4, 2, {"AB"}},
                                         FailureCase{
                                             "MidLineKeepsWhatCameBefore", 5, 2, {"AB", "C"}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
