// The DOS text-file rules of TextReader, with reads cut so that line ends cross buffer edges.
#include "common/text_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/reference_lines.hpp"

namespace luvic {
namespace {

using namespace std::string_literals;

// One file on the fake, read `chunk` bytes at a time.
class Source {
 public:
  Source(const std::string& bytes, std::size_t chunk) {
    files_.add_file("F", bytes);
    files_.set_read_chunk(chunk);
    file_ = files_.open_text("F");
    reader_.emplace(*file_);
  }
  TextReader& reader() { return *reader_; }
  FakeFileSystem& files() { return files_; }

 private:
  FakeFileSystem files_;
  Opened<InputFile> file_;
  std::optional<TextReader> reader_;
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

TEST_P(TextReaderRules, ReadLineGivesTheLinesThenEmptyOnes) {
  Source source(c().bytes, chunk());
  std::vector<std::string> lines;
  while (!source.reader().ended()) {
    lines.emplace_back(source.reader().read_line().view());
    ASSERT_LE(lines.size(), c().lines.size() + 1) << "the text never ends";
  }
  EXPECT_EQ(lines, c().lines);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(source.reader().read_line().view(), "");
  EXPECT_TRUE(source.reader().ended());
  EXPECT_FALSE(source.reader().error().failed());
}

// Whole lines handed out as one view, split here by the rules; a line across a block's end or
// cut off by the end of the text comes from read_line_view instead.
TEST_P(TextReaderRules, ReadLinesViewGivesTheSameLines) {
  Source source(c().bytes, chunk());
  std::vector<std::string> lines;
  while (!source.reader().ended()) {
    const std::string_view view = source.reader().read_lines_view();
    if (view.empty()) {
      lines.emplace_back(source.reader().read_line_view());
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
  EXPECT_FALSE(source.reader().error().failed());
}

TEST_P(TextReaderRules, SkipLinesLandsOnTheLineReadLineWouldGive) {
  for (std::size_t k = 0; k <= c().lines.size(); ++k) {
    Source source(c().bytes, chunk());
    EXPECT_EQ(source.reader().skip_lines(k), k);
    std::string expected = k < c().lines.size() ? c().lines[k] : "";
    EXPECT_EQ(source.reader().read_line().view(), expected) << "after skipping " << k;
  }
  Source source(c().bytes, chunk());
  EXPECT_EQ(source.reader().skip_lines(c().lines.size() + 5), c().lines.size());
}

TEST_P(TextReaderRules, CountLinesAgreesWithReadLine) {
  Source source(c().bytes, chunk());
  TextReader::LineCount count = source.reader().count_lines();
  ASSERT_EQ(count.lines, c().lines.size());
  EXPECT_TRUE(source.reader().ended());
  if (count.lines == 0) return;
  ASSERT_TRUE(source.reader().seek(count.last_line_start));
  EXPECT_EQ(source.reader().read_line().view(), c().lines.back());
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

TEST_P(TextReaderReadError, EndsTheTextAndIsReported) {
  Source source("AB\r\nCD\r\nEF\r\n", GetParam().chunk);
  source.files().fail(FakeOperation::read, "F", GetParam().failing_read);
  std::vector<std::string> lines;
  while (!source.reader().ended()) lines.emplace_back(source.reader().read_line().view());
  EXPECT_EQ(lines, GetParam().lines);
  // The read's own reason, for the log: which file, and why.
  EXPECT_EQ(source.reader().error().kind, FileErrorKind::other);
  EXPECT_EQ(source.reader().error().path, "F");
  EXPECT_EQ(source.reader().read_line().view(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReaderReadError,
                         testing::Values(FailureCase{"OnTheFirstRead", SIZE_MAX, 1, {}},
                                         FailureCase{"AfterWholeLines", 4, 2, {"AB"}},
                                         FailureCase{
                                             "MidLineKeepsWhatCameBefore", 5, 2, {"AB", "C"}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
