// BufferedOutput: what reaches the system, in which sizes, and whether it was copied on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/buffered_output.hpp"

namespace luvic {
namespace {

// Records each hand-over to the system: where the bytes lay and how many there were.
class RecordingOutput final : public BufferedOutput {
 public:
  FileError commit() override { return flush(); }
  struct Send {
    const char* data;
    std::size_t size;
  };
  std::vector<Send> sends;
  std::string bytes;
  FileError refusal;  // what the system says to a hand-over, when it refuses it

 private:
  FileError send_to_system(std::string_view part) override {
    sends.push_back({part.data(), part.size()});
    if (refusal.failed()) return refusal;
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
    ASSERT_FALSE(output.write(piece).failed());
    expected += piece;
  }
  ASSERT_FALSE(output.commit().failed());
  EXPECT_EQ(output.bytes, expected);
  ASSERT_EQ(output.sends.size(), 4u);
  for (std::size_t i = 0; i + 1 < output.sends.size(); ++i) {
    EXPECT_EQ(output.sends[i].size, kBuffer) << "write " << i;
  }
}

TEST(BufferedOutput, LargeBlockOntoAnEmptyBufferGoesAsItStands) {
  RecordingOutput output;
  const std::string block(kBuffer, 'x');
  ASSERT_FALSE(output.write(block).failed());
  ASSERT_FALSE(output.write(block).failed());
  ASSERT_EQ(output.sends.size(), 2u);
  EXPECT_EQ(output.sends[0].data, block.data()) << "copied on the way";
  EXPECT_EQ(output.sends[1].data, block.data());
  // After a small write the next block fills the buffer first, so that the writes stay whole.
  ASSERT_FALSE(output.write("abc").failed());
  ASSERT_FALSE(output.write(block).failed());
  ASSERT_FALSE(output.commit().failed());
  ASSERT_EQ(output.sends.size(), 4u);
  EXPECT_EQ(output.sends[2].size, kBuffer);
  EXPECT_EQ(output.sends[3].size, 3u);
  EXPECT_EQ(output.bytes, block + block + "abc" + block);
}

// A disk that was full and has room again is no reason to go on: the text has a hole.
TEST(BufferedOutput, AFailedHandOverFailsEveryLaterCallWithItsReason) {
  RecordingOutput output;
  output.refusal = {FileErrorKind::no_space, "No space left on device"};
  EXPECT_EQ(output.write(std::string(kBuffer, 'x')).kind, FileErrorKind::no_space);
  output.refusal = {};
  EXPECT_EQ(output.write("abc").kind, FileErrorKind::no_space);
  EXPECT_EQ(output.flush().reason, "No space left on device");
  EXPECT_EQ(output.commit().reason, "No space left on device");
  EXPECT_EQ(output.sends.size(), 1u);
}

}  // namespace
}  // namespace luvic
