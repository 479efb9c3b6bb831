// BufferedOutput: what reaches the system, in which sizes, and whether it was copied on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/buffered_output.hpp"

namespace luvic {
namespace {

// Records each hand-over to the system: where the bytes lay and how many there were.
class RecordingOutput final : public BufferedOutput {
 public:
  bool commit() override { return flush(); }
  struct Send {
    const char* data;
    std::size_t size;
  };
  std::vector<Send> sends;
  std::string bytes;

 private:
  FileError send_to_system(std::string_view part) override {
    sends.push_back({part.data(), part.size()});
    bytes.append(part);
    return {};
  }
};

constexpr std::size_t kBuffer = BufferedOutput::kBufferSize;

TEST(BufferedOutput, SmallWritesReachTheSystemInWholeBuffers) {
  RecordingOutput output;
  std::string expected;
  for (int i = 0; expected.size() < 3 * kBuffer + 100; ++i) {
    const std::string piece(1 + i % 300, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(output.write(piece));
    expected += piece;
  }
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(output.bytes, expected);
  ASSERT_EQ(output.sends.size(), 4u);
  for (std::size_t i = 0; i + 1 < output.sends.size(); ++i) {
    EXPECT_EQ(output.sends[i].size, kBuffer) << "write " << i;
  }
}

TEST(BufferedOutput, LargeBlockOntoAnEmptyBufferGoesAsItStands) {
  RecordingOutput output;
  const std::string block(kBuffer, 'x');
  ASSERT_TRUE(output.write(block));
  ASSERT_TRUE(output.write(block));
  ASSERT_EQ(output.sends.size(), 2u);
  EXPECT_EQ(output.sends[0].data, block.data()) << "copied on the way";
  EXPECT_EQ(output.sends[1].data, block.data());
  // After a small write the next block fills the buffer first, so that the writes stay whole.
  ASSERT_TRUE(output.write("abc"));
  ASSERT_TRUE(output.write(block));
  ASSERT_TRUE(output.commit());
  ASSERT_EQ(output.sends.size(), 4u);
  EXPECT_EQ(output.sends[2].size, kBuffer);
  EXPECT_EQ(output.sends[3].size, 3u);
  EXPECT_EQ(output.bytes, block + block + "abc" + block);
}

}  // namespace
}  // namespace luvic
