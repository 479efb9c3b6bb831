// The DOS text-file rules as cases of bytes and the lines they hold, and a file on the fake to
// read them from, for the tests of the reader of record and of the engine's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/text_reader.hpp"
#include "engine/block_reader.hpp"
#include "platform/fake/fake_platform.hpp"

namespace luvic {

using namespace std::string_literals;

// The next line, from either reader.
inline std::string line_of(TextReader& reader) { return std::string(reader.read_line().view()); }
inline std::string line_of(engine::BlockReader& reader) {
  return std::string(reader.read_line_view());
}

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

inline const std::string kLongLine300 = std::string(255, 'a') + std::string(45, 'b');

inline const ReaderCase kReaderCases[] = {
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
    {"LongLineKeepsFirst255ThenNextLine", kLongLine300 + "\r\nC\r\n", {std::string(255, 'a'), "C"}},
    {"LineLongerThanTheReadBuffer",
     std::string(300000, 'x') + "\r\nB",
     {std::string(255, 'x'), "B"}},
    {"LongLastLineWithoutLineEnd", "C\r" + kLongLine300, {"C", std::string(255, 'a')}},
    {"OtherBytesAreOrdinary", "\t\0\xC4\xFF\r\n"s, {"\t\0\xC4\xFF"s}},
};

// A case read in cuts of every size that matters: whole, and one, two and seven bytes a read.
class ReaderRules : public testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {
 protected:
  const ReaderCase& c() const { return std::get<0>(GetParam()); }
  std::size_t chunk() const { return std::get<1>(GetParam()); }
};

inline auto reader_rule_cases() {
  return testing::Combine(testing::ValuesIn(kReaderCases), testing::Values(SIZE_MAX, 1, 2, 7));
}

inline std::string reader_rule_name(
    const testing::TestParamInfo<std::tuple<ReaderCase, std::size_t>>& info) {
  std::size_t chunk = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + "_" +
         (chunk == SIZE_MAX ? "whole" : std::to_string(chunk));
}

}  // namespace luvic
