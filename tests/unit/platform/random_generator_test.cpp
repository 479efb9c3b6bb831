// RandomGenerator: every number below n comes out, each about as often, from a fixed seed, and
// the same numbers on every platform.
#include "platform/shared/random_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/posix/posix_random.hpp"

namespace luvic {
namespace {

constexpr std::uint64_t kSeed = 20261220;

class RandomGeneratorSpread : public testing::TestWithParam<std::uint64_t> {};

// 20,000 draws a value: the standard deviation of a count is under 150, so a bound of 10%
// (2,000) cannot be missed by chance.
TEST_P(RandomGeneratorSpread, CoversEveryValueEvenly) {
  const std::uint64_t n = GetParam();
  constexpr std::uint64_t kPerValue = 20000;
  RandomGenerator random(posix_random_seed);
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

INSTANTIATE_TEST_SUITE_P(Cases, RandomGeneratorSpread, testing::Values(2, 3, 7, 10, 37));

// For n = 3 * 2^62 a plain modulo would give the lowest third of the range half of the draws.
TEST(RandomGenerator, HasNoModuloBiasForHugeN) {
  const std::uint64_t n = 3ULL << 62;
  constexpr int kDraws = 60000;
  RandomGenerator random(posix_random_seed);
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

TEST(RandomGenerator, OneValueIsAlwaysZero) {
  RandomGenerator random(posix_random_seed);
  random.seed(kSeed);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(random.below(1), 0u);
}

// A seed gives one sequence wherever the program runs: these are the draws of the 64-bit
// multiply-and-shift of the first build, with its 128-bit arithmetic.
TEST(RandomGenerator, GivesTheSameDrawsOnEveryPlatform) {
  RandomGenerator random(posix_random_seed);
  random.seed(kSeed);
  std::vector<std::uint64_t> small;
  for (int i = 0; i < 5; ++i) small.push_back(random.below(1000));
  EXPECT_EQ(small, (std::vector<std::uint64_t>{199, 149, 417, 559, 968}));
  random.seed(kSeed);
  std::vector<std::uint64_t> huge;
  for (int i = 0; i < 3; ++i) huge.push_back(random.below(3ULL << 62));
  EXPECT_EQ(huge, (std::vector<std::uint64_t>{2064464693974772645ULL, 5781254028835800679ULL,
                                              7747531036511163563ULL}));
}

TEST(RandomGenerator, UnseededSeedsItselfFromTheClock) {
  RandomGenerator first(posix_random_seed);
  RandomGenerator second(posix_random_seed);
  std::vector<std::uint64_t> a, b;
  for (int i = 0; i < 4; ++i) a.push_back(first.below(UINT64_MAX));
  for (int i = 0; i < 4; ++i) b.push_back(second.below(UINT64_MAX));
  EXPECT_NE(a, b) << "two runs drew the same sequence";
}

}  // namespace
}  // namespace luvic
