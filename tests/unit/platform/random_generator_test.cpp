// PosixRandom: every number below n comes out, each about as often, from a fixed seed.
#include "platform/posix/posix_random.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace luvic {
namespace {

constexpr std::uint64_t kSeed = 20261220;

class PosixRandomSpread : public testing::TestWithParam<std::uint64_t> {};

// 20,000 draws a value: the standard deviation of a count is under 150, so a bound of 10%
// (2,000) cannot be missed by chance.
TEST_P(PosixRandomSpread, CoversEveryValueEvenly) {
  const std::uint64_t n = GetParam();
  constexpr std::uint64_t kPerValue = 20000;
  PosixRandom random;
  random.seed(kSeed);
  RecordProperty("seed", std::to_string(kSeed));
  std::vector<std::uint64_t> counts(n);
  for (std::uint64_t i = 0; i < n * kPerValue; ++i) {
    std::uint64_t r = random.below(n);
    ASSERT_LT(r, n);
    ++counts[r];
  }
  for (std::uint64_t v = 0; v < n; ++v) {
    EXPECT_NEAR(static_cast<double>(counts[v]), kPerValue, kPerValue * 0.1)
        << "value " << v << " of " << n << ", seed " << kSeed;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PosixRandomSpread, testing::Values(2, 3, 7, 10, 37));

// For n = 3 * 2^62 a plain modulo would give the lowest third of the range half of the draws.
TEST(PosixRandom, HasNoModuloBiasForHugeN) {
  const std::uint64_t n = 3ULL << 62;
  constexpr int kDraws = 60000;
  PosixRandom random;
  random.seed(kSeed);
  int low_third = 0;
  for (int i = 0; i < kDraws; ++i) {
    std::uint64_t r = random.below(n);
    ASSERT_LT(r, n);
    if (r < (1ULL << 62)) ++low_third;
  }
  // Expected 20,000 with a standard deviation of about 115.
  EXPECT_NEAR(low_third, kDraws / 3, 1500) << "seed " << kSeed;
}

TEST(PosixRandom, OneValueIsAlwaysZero) {
  PosixRandom random;
  random.seed(kSeed);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(random.below(1), 0u);
}

TEST(PosixRandom, UnseededSeedsItselfFromTheClock) {
  PosixRandom first;
  PosixRandom second;
  std::vector<std::uint64_t> a, b;
  for (int i = 0; i < 4; ++i) a.push_back(first.below(UINT64_MAX));
  for (int i = 0; i < 4; ++i) b.push_back(second.below(UINT64_MAX));
  EXPECT_NE(a, b) << "two runs drew the same sequence";
}

}  // namespace
}  // namespace luvic
