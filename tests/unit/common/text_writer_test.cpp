// TextWriter: CR LF after every line and nothing else, and failures that stick.
#include "common/text_writer.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"

namespace luvic {
namespace {

TEST(TextWriter, EndsEveryLineWithCrLfAndAddsNothingElse) {
  FakeFileSystem files;
  Opened<OutputFile> out = files.create_output("OUT.TXT");
  TextWriter writer(*out);
  EXPECT_TRUE(writer.write_line("A"));
  EXPECT_TRUE(writer.write_line(""));
  EXPECT_TRUE(writer.write_line(ShortText(std::string(255, 'x'))));
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(files.file("OUT.TXT"), "A\r\n\r\n" + std::string(255, 'x') + "\r\n");
}

TEST(TextWriter, WriteFailureSticksAndKeepsTheOldOutput) {
  FakeFileSystem files;
  files.add_file("OUT.TXT", "old");
  files.fail(FakeOperation::write, "OUT.TXT", 1);
  Opened<OutputFile> out = files.create_output("OUT.TXT");
  TextWriter writer(*out);
  // Lines reach the file in large blocks, so enough of them to pass on several blocks.
  const ShortText line(std::string(255, 'x'));
  bool all_written = true;
  for (int i = 0; i < 5000; ++i) all_written = writer.write_line(line) && all_written;
  EXPECT_FALSE(all_written);
  EXPECT_EQ(files.count(FakeOperation::write), 1) << "no write after the failed one";
  EXPECT_FALSE(writer.finish());
  EXPECT_TRUE(writer.failed());
  EXPECT_EQ(files.file("OUT.TXT"), "old");
}

class TextWriterFinish : public testing::TestWithParam<FakeOperation> {};

TEST_P(TextWriterFinish, FailureToPutTheFileInPlaceIsReported) {
  FakeFileSystem files;
  files.add_file("OUT.TXT", "old");
  files.fail(GetParam(), "OUT.TXT", 1);
  Opened<OutputFile> out = files.create_output("OUT.TXT");
  TextWriter writer(*out);
  writer.write_line("A");
  EXPECT_FALSE(writer.finish());
  EXPECT_EQ(files.file("OUT.TXT"), "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, TextWriterFinish,
                         testing::Values(FakeOperation::flush, FakeOperation::close,
                                         FakeOperation::rename),
                         [](const auto& info) { return operation_name(info.param); });

}  // namespace
}  // namespace luvic
