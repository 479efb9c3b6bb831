// The engine's own ways of reading the DOS text-file rules: whole lines as one view, a count
// that says where the last line starts.
#include "engine/block_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reference_lines.hpp"
#include "unit/common/reader_cases.hpp"

namespace luvic {
namespace {

class BlockReaderRules : public ReaderRules {};

// Whole lines handed out as one view, split here by the rules; a line across a block's end or
// cut off by the end of the text comes from read_line_view instead.
TEST_P(BlockReaderRules, LinesViewGivesTheSameLines) {
  Source<engine::BlockReader> source(c().bytes, chunk());
  std::vector<std::string> lines;
  while (!source.reader().ended()) {
    const std::string_view view = source.reader().read_lines_view();
    if (view.empty()) {
      lines.push_back(source.read_line());
    } else {
      EXPECT_EQ(view.find('\x1a'), std::string_view::npos);
      EXPECT_TRUE(view.back() == '\r' || view.ends_with("\r\n")) << "whole lines only";
      if (view.back() == '\r') {
        EXPECT_NE(view.data()[view.size()], '\n') << "its LF left out";
      }
      for (const reference::ReferenceLine& line : reference::reference_lines(view)) {
        lines.push_back(line.text);
      }
    }
    ASSERT_LE(lines.size(), c().lines.size() + 1) << "the text never ends";
  }
  EXPECT_EQ(lines, c().lines);
  EXPECT_TRUE(source.reader().read_lines_view().empty());
  EXPECT_FALSE(source.reader().failed());
}

TEST_P(BlockReaderRules, CountLinesAgreesWithReadLineAndFindsTheLastLine) {
  Source<engine::BlockReader> source(c().bytes, chunk());
  engine::BlockReader::LineCount count = source.reader().count_lines();
  ASSERT_EQ(count.lines, c().lines.size());
  EXPECT_TRUE(source.reader().ended());
  if (count.lines == 0) return;
  ASSERT_TRUE(source.reader().seek(count.last_line_start));
  EXPECT_EQ(source.read_line(), c().lines.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockReaderRules, reader_rule_cases(), reader_rule_name);

}  // namespace
}  // namespace luvic
