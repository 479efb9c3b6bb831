// The block-wise count, skip and checkpoint paths of the engine's BlockReader against plain line
// splitting, and the tagline pick they serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/block_reader.hpp"
#include "host/pick_tagline.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/reference_lines.hpp"

namespace luvic {
namespace {

using engine::BlockReader;
using engine::LineCheckpoints;
using reference::reference_lines;
using reference::ReferenceLine;

// Inputs that stress the rules: line ends, lone LFs, byte 26, long lines, in random mixes.
std::vector<std::string> generated_inputs() {
  std::vector<std::string> inputs = {
      "",           "\x1a",
      "\r",         "\r\n",
      "\n",         "\n\r\n",
      "a",          "a\r\nb",
      "a\r\nb\r\n", "a\rb\r",
      "a\r\r\nb",   "a\r\n\nb\r\n",
      "a\r\x1a\nb", "a\x1a\rb",
      "a\r\n\x1a",  std::string(300, 'x') + "\r\nshort\r\n" + std::string(600, 'y'),
  };
  // Line ends and lone LFs at every distance from a block edge.
  for (const char* tail : {"\r\n\n", "\r\n\n\r", "\r\r\n", "\r\n\r\n", "\r\n\x1a\n"}) {
    for (std::size_t lead = 0; lead < 8; ++lead) inputs.push_back(std::string(lead, 'a') + tail);
  }
  std::mt19937 random(2026);
  const char kAlphabet[] = {'a', 'b', ' ', '\r', '\r', '\n', '\n', '\x1a'};
  for (int round = 0; round < 160; ++round) {
    // Sizes up to a few blocks of the small read chunks used below; the 26 comes rarely.
    std::size_t size = random() % (round < 80 ? 64 : 6000);
    unsigned alphabet = round % 3 == 0 ? 8 : 7;
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
      // Runs of ordinary characters, so that lines have lengths of every kind.
      bytes += random() % 4 == 0 ? kAlphabet[random() % alphabet] : 'a' + random() % 26;
    }
    inputs.push_back(bytes);
  }
  return inputs;
}

// The line numbers 0 to n - 1 worth trying: all of a short file, and of a long one both ends and
// a spread between, so that each case stays quick with one-byte reads.
std::vector<std::uint64_t> sampled(std::uint64_t n) {
  std::vector<std::uint64_t> picks;
  const std::uint64_t step = n <= 48 ? 1 : n / 24;
  for (std::uint64_t i = 0; i < n; i += step) picks.push_back(i);
  for (std::uint64_t i = n > 24 ? n - 24 : 0; i < n; ++i) {
    if (picks.back() < i) picks.push_back(i);
  }
  return picks;
}

// Read chunks that put block edges everywhere, and one that reads each file whole.
constexpr std::size_t kChunks[] = {1, 2, 3, 7, 64, 97, SIZE_MAX};

class BlockReaderCountTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  Opened<InputFile> open(const std::string& bytes) {
    files_.add_file("T.TXT", bytes);
    files_.set_read_chunk(GetParam());
    return files_.open_text("T.TXT");
  }
  // Calls check(lines, reader) for each generated input: its lines by the rules, and a reader
  // over it.
  template <typename Check>
  void for_each_input(Check check) {
    for (const std::string& bytes : generated_inputs()) {
      SCOPED_TRACE(::testing::PrintToString(bytes));
      Opened<InputFile> file = open(bytes);
      BlockReader reader(*file);
      check(reference_lines(bytes), reader);
    }
  }
  FakeFileSystem files_;
};

TEST_P(BlockReaderCountTest, CountAndLastLineStartMatchPlainSplitting) {
  for_each_input([](const std::vector<ReferenceLine>& expected, BlockReader& reader) {
    BlockReader::LineCount counted = reader.count_lines();
    ASSERT_EQ(counted.lines, expected.size());
    if (!expected.empty()) {
      EXPECT_EQ(counted.last_line_start, expected.back().start);
    }
  });
}

TEST_P(BlockReaderCountTest, CheckpointsAreLineStarts) {
  for_each_input([](const std::vector<ReferenceLine>& expected, BlockReader& reader) {
    LineCheckpoints checkpoints;
    reader.count_lines(&checkpoints);
    ASSERT_LE(checkpoints.size(), LineCheckpoints::kMaxCheckpoints);
    for (std::uint64_t line = 1; line <= expected.size(); ++line) {
      LineCheckpoints::LineStart start = checkpoints.nearest(line);
      ASSERT_LE(start.line, line);
      ASSERT_EQ(start.offset, expected[start.line - 1].start) << "line " << start.line;
    }
  });
}

TEST_P(BlockReaderCountTest, SkipThenReadGivesTheSameLineAsReadingEveryLine) {
  for (const std::string& bytes : generated_inputs()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const std::vector<ReferenceLine> expected = reference_lines(bytes);
    std::vector<std::uint64_t> skips = sampled(expected.size() + 2);
    for (std::uint64_t skip : skips) {
      Opened<InputFile> file = open(bytes);
      BlockReader reader(*file);
      ASSERT_EQ(reader.skip_lines(skip), std::min<std::uint64_t>(skip, expected.size()))
          << "skip " << skip;
      std::string want = skip < expected.size() ? expected[skip].text : "";
      ASSERT_EQ(reader.read_line_view(), want) << "skip " << skip;
    }
  }
}

TEST_P(BlockReaderCountTest, ReadsSkipsAndCountsMixedFollowTheText) {
  std::mt19937 random(7);
  for (const std::string& bytes : generated_inputs()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const std::vector<ReferenceLine> expected = reference_lines(bytes);
    Opened<InputFile> file = open(bytes);
    BlockReader reader(*file);
    std::size_t next = 0;
    while (next < expected.size()) {
      if (random() % 2) {
        ASSERT_FALSE(reader.ended());
        ASSERT_EQ(reader.read_line_view(), expected[next].text) << "line " << next + 1;
        ++next;
      } else {
        std::size_t n = random() % 4;
        ASSERT_EQ(reader.skip_lines(n), std::min(n, expected.size() - next));
        next = std::min(next + n, expected.size());
      }
      if (random() % 8 == 0) {
        ASSERT_EQ(reader.count_lines().lines, expected.size() - next);
        next = expected.size();
      }
    }
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(reader.read_line_view(), "");
  }
}

TEST_P(BlockReaderCountTest, PickedTaglineIsTheDrawnLineOrForZeroTheLast) {
  for (const std::string& bytes : generated_inputs()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const std::vector<ReferenceLine> expected = reference_lines(bytes);
    files_.add_file("TAGS.TXT", bytes);
    files_.set_read_chunk(GetParam());
    for (std::uint64_t r : sampled(std::max<std::size_t>(expected.size(), 1))) {
      RunState state;
      state.tagline_file = "TAGS.TXT";
      state.tagline = "before";
      FakeRandom random;
      random.draws = {r};
      pick_tagline(state, files_, random);
      std::string want = expected.empty() ? "before"
                         : r == 0         ? expected.back().text
                                          : expected[r - 1].text;
      ASSERT_EQ(state.tagline.view(), want) << "r " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReadChunks, BlockReaderCountTest, ::testing::ValuesIn(kChunks));

// A tagline file that cannot be repositioned (a FIFO): both passes read from the start.
class UnseekableFile final : public InputFile {
 public:
  explicit UnseekableFile(std::string bytes) : bytes_(std::move(bytes)) {}
  ReadResult read(std::span<std::uint8_t> into) override {
    std::size_t n = std::min<std::size_t>({into.size(), bytes_.size() - at_, 5});
    std::copy_n(bytes_.data() + at_, n, into.data());
    at_ += n;
    return {n, {}};
  }
  FileError seek(std::uint64_t) override { return {FileErrorKind::other, "Illegal seek"}; }
  FileError close() override { return {}; }
  FileIdentity identity() override { return {}; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class UnseekableFiles final : public FileSystem {
 public:
  explicit UnseekableFiles(std::string bytes) : bytes_(std::move(bytes)) {}
  Opened<InputFile> open_text(std::string_view) override {
    return std::make_unique<UnseekableFile>(bytes_);
  }
  Opened<RecordFile> open_records(std::string_view) override { return nullptr; }
  Opened<OutputFile> create_output(std::string_view, FileIdentity) override { return nullptr; }
  std::string locate(std::string_view) override { return ""; }
  OutputPlan plan_output(std::string_view) override { return {}; }

 private:
  std::string bytes_;
};

TEST(PickTaglineUnseekable, EveryDrawGivesItsLine) {
  const std::string bytes = "one\r\ntwo\rthree\nstill three\r\n\r\nsix" + std::string(300, 'z');
  const std::vector<ReferenceLine> expected = reference_lines(bytes);
  UnseekableFiles files(bytes);
  for (std::uint64_t r = 0; r < expected.size(); ++r) {
    RunState state;
    state.tagline_file = "TAGS.TXT";
    FakeRandom random;
    random.draws = {r};
    pick_tagline(state, files, random);
    EXPECT_EQ(state.tagline.view(), r == 0 ? expected.back().text : expected[r - 1].text) << r;
  }
}

}  // namespace
}  // namespace luvic
