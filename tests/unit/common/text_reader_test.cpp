// The DOS text-file rules of TextReader, and of the speed engine's BlockReader, with reads cut so
// that line ends cross buffer edges.
#include "common/text_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/block_reader.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/reference_lines.hpp"

namespace luvic {
namespace {

using namespace std::string_literals;

// The next line, from either reader.
std::string line_of(TextReader& reader) { return std::string(reader.read_line().view()); }
std::string line_of(engine::BlockReader& reader) { return std::string(reader.read_line_view()); }

// One file on the fake, read `chunk` bytes at a time.
template <typename Reader>
class Source {
 public:
  Source(const std::string& bytes, std::size_t chunk) {
    files_.add_file("F", bytes);
    files_.set_read_chunk(chunk);
    file_ = files_.open_text("F");
    reader_.emplace(*file_);
  }
  Reader& reader() { return *reader_; }
  std::string read_line() { return line_of(*reader_); }
  FakeFileSystem& files() { return files_; }

 private:
  FakeFileSystem files_;
  Opened<InputFile> file_;
  std::optional<Reader> reader_;
};

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

const std::string k300 = std::string(255, 'a') + std::string(45, 'b');

const ReaderCase kReaderCases[] = {
    {"Empty", "", {}},
    {"CrLf", "A\r\nB\r\n", {"A", "B"}},
    {"CrAlone", "A\rB\r", {"A", "B"}},
    {"LoneLfIsAnOrdinaryCharacter", "A\nB\nC\r\n", {"A\nB\nC"}},
    {"LfBeforeCrBelongsToTheLine", "A\n\r\nB", {"A\n", "B"}},
    {"OnlyOneLfBelongsToTheLineEnd", "A\r\n\nB\r\n", {"A", "\nB"}},
    {"CrCrLfIsAnEmptyLine", "A\r\r\nB\r\n", {"A", "", "B"}},
    {"LastLineWithoutLineEnd", "A\r\nB", {"A", "B"}},
    {"SingleLineEndIsOneEmptyLine", "\r\n", {""}},
    {"EmptyLinesInside", "\r\n\r\nA\r\n", {"", "", "A"}},
    {"Byte26MidLineEndsTheText", "A\r\nBC\032D\r\nE\r\n", {"A", "BC"}},
    {"Byte26AtTheStart", "\032A\r\n", {}},
    {"Byte26AfterCr", "A\r\032\nB", {"A"}},
    {"Byte26AfterCrLf", "A\r\n\032B", {"A"}},
    {"LfAfterCrBeforeByte26", "A\r\n\032", {"A"}},
    {"LongLineKeepsFirst255ThenNextLine", k300 + "\r\nC\r\n", {std::string(255, 'a'), "C"}},
    {"LineLongerThanTheReadBuffer",
     std::string(300000, 'x') + "\r\nB",
     {std::string(255, 'x'), "B"}},
    {"LongLastLineWithoutLineEnd", "C\r" + k300, {"C", std::string(255, 'a')}},
    {"OtherBytesAreOrdinary", "\t\0\xC4\xFF\r\n"s, {"\t\0\xC4\xFF"s}},
};

class TextReaderRules : public testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {
 protected:
  const ReaderCase& c() const { return std::get<0>(GetParam()); }
  std::size_t chunk() const { return std::get<1>(GetParam()); }
};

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
  EXPECT_FALSE(source.reader().failed());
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

// Whole lines handed out as one view, split here by the rules; a line across a block's end or
// cut off by the end of the text comes from read_line_view instead.
TEST_P(TextReaderRules, EngineLinesViewGivesTheSameLines) {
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

TEST_P(TextReaderRules, SkipLinesLandsOnTheLineReadLineWouldGive) {
  expect_skip_to_land_where_reading_would<TextReader>(c(), chunk());
  expect_skip_to_land_where_reading_would<engine::BlockReader>(c(), chunk());
}

TEST_P(TextReaderRules, CountLinesAgreesWithReadLine) {
  Source<TextReader> source(c().bytes, chunk());
  EXPECT_EQ(source.reader().count_lines(), c().lines.size());
  EXPECT_TRUE(source.reader().ended());
  Source<engine::BlockReader> fast(c().bytes, chunk());
  engine::BlockReader::LineCount count = fast.reader().count_lines();
  ASSERT_EQ(count.lines, c().lines.size());
  EXPECT_TRUE(fast.reader().ended());
  if (count.lines == 0) return;
  ASSERT_TRUE(fast.reader().seek(count.last_line_start));
  EXPECT_EQ(fast.read_line(), c().lines.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReaderRules,
                         testing::Combine(testing::ValuesIn(kReaderCases),
                                          testing::Values(SIZE_MAX, 1, 2, 7)),
                         [](const auto& info) {
                           std::size_t chunk = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  (chunk == SIZE_MAX ? "whole" : std::to_string(chunk));
                         });

struct FailureCase {
  const char* name;
  std::size_t chunk;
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
  EXPECT_NE(source.reader().error().kind, FileErrorKind::none);
  EXPECT_EQ(source.read_line(), "");
}

TEST_P(TextReaderReadError, EndsTheTextAndIsReported) {
  expect_the_text_to_end_at_the_error<TextReader>(GetParam());
  expect_the_text_to_end_at_the_error<engine::BlockReader>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReaderReadError,
                         testing::Values(FailureCase{"OnTheFirstRead", SIZE_MAX, 1, {}},
                                         FailureCase{"AfterWholeLines", 4, 2, {"AB"}},
                                         FailureCase{
                                             "MidLineKeepsWhatCameBefore", 5, 2, {"AB", "C"}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
