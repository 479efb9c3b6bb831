// TextWriter, and the speed engine's BlockWriter: CR LF after every line and nothing else, blocks
// of one size, and failures that stick.
#include "common/text_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/block_writer.hpp"
#include "platform/fake/fake_platform.hpp"

namespace luvic {
namespace {

template <typename Writer>
class Writers : public testing::Test {};
using WriterTypes = testing::Types<TextWriter, engine::BlockWriter>;
TYPED_TEST_SUITE(Writers, WriterTypes);

TYPED_TEST(Writers, EndsEveryLineWithCrLfAndAddsNothingElse) {
  FakeFileSystem files;
  Opened<OutputFile> out = files.create_output("OUT.TXT");
  TypeParam writer(*out);
  EXPECT_TRUE(writer.write_line("A"));
  EXPECT_TRUE(writer.write_line(""));
  EXPECT_TRUE(writer.write_line(ShortText(std::string(255, 'x'))));
  EXPECT_TRUE(writer.write_line(std::string(300, 'y')));
  EXPECT_FALSE(writer.finish().failed());
  // Appended: + on a new string is a g++ 12 false positive at -O3 (-Warray-bounds).
  EXPECT_EQ(
      files.file("OUT.TXT"),
      std::string("A\r\n\r\n").append(255, 'x').append("\r\n").append(255, 'y').append("\r\n"));
}

TYPED_TEST(Writers, WriteFailureSticksAndKeepsTheOldOutput) {
  FakeFileSystem files;
  files.add_file("OUT.TXT", "old");
  files.fail(FakeOperation::write, "OUT.TXT", 1);
  Opened<OutputFile> out = files.create_output("OUT.TXT");
  TypeParam writer(*out);
  // Lines reach the file in large blocks, so enough of them to pass on several blocks.
  const ShortText line(std::string(255, 'x'));
  bool all_written = true;
  for (int i = 0; i < 5000; ++i) all_written = writer.write_line(line) && all_written;
  EXPECT_FALSE(all_written);
  EXPECT_EQ(files.count(FakeOperation::write), 1) << "no write after the failed one";
  // The write's own reason, not the later flush's or commit's.
  const FileError finished = writer.finish();
  EXPECT_EQ(finished.reason, "Input/output error (the fake's)");
  EXPECT_EQ(finished.path, "OUT.TXT");
  EXPECT_EQ(writer.error().reason, finished.reason);
  EXPECT_EQ(files.count(FakeOperation::flush), 0);
  EXPECT_EQ(files.file("OUT.TXT"), "old");
}

// An output that keeps each write's size.
class SizeRecorder final : public OutputFile {
 public:
  FileError write(std::string_view bytes) override {
    sizes.push_back(bytes.size());
    text.append(bytes);
    return {};
  }
  FileError flush() override { return {}; }
  FileError commit() override { return {}; }
  std::vector<std::size_t> sizes;
  std::string text;
};

TYPED_TEST(Writers, PassesOnBlocksOfOneSizeInWholePages) {
  SizeRecorder out;
  TypeParam writer(out);
  std::string expected;
  // Appended: + on a new string is a g++ 12 false positive at -O3 (-Warray-bounds).
  const std::string lines = std::string(100000, 'p').append("\r\n");
  for (int i = 0; i < 3000; ++i) {
    const std::string line(i % 256, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(writer.write_line(line));
    expected += line.substr(0, 255) + "\r\n";
    // The engine also copies whole lines as they stand.
    if constexpr (std::is_same_v<TypeParam, engine::BlockWriter>) {
      if (i % 500 == 0) {
        ASSERT_TRUE(writer.write_lines(lines));
        expected += lines;
      }
    }
  }
  ASSERT_FALSE(writer.finish().failed());
  EXPECT_EQ(out.text, expected);
  ASSERT_GE(out.sizes.size(), 2u);
  for (std::size_t i = 0; i + 1 < out.sizes.size(); ++i) {
    EXPECT_EQ(out.sizes[i], out.sizes[0]) << "write " << i;
  }
  EXPECT_EQ(out.sizes[0] % 4096, 0u);
  EXPECT_LE(out.sizes.back(), out.sizes[0]);
}

TYPED_TEST(Writers, FailureToPutTheFileInPlaceIsReported) {
  for (FakeOperation operation :
       {FakeOperation::flush, FakeOperation::close, FakeOperation::rename}) {
    SCOPED_TRACE(operation_name(operation));
    FakeFileSystem files;
    files.add_file("OUT.TXT", "old");
    files.fail(operation, "OUT.TXT", 1);
    Opened<OutputFile> out = files.create_output("OUT.TXT");
    TypeParam writer(*out);
    writer.write_line("A");
    const FileError finished = writer.finish();
    EXPECT_TRUE(finished.failed());
    EXPECT_EQ(finished.path, "OUT.TXT");
    EXPECT_EQ(files.file("OUT.TXT"), "old");
  }
}

}  // namespace
}  // namespace luvic
