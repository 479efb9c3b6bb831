// RandomGenerator: the run's pseudo-random numbers (xoshiro256**), the same on every platform;
// only the seed is the platform's.
#pragma once

#include <cstdint>

#include "platform/interfaces/random_source.hpp"

namespace luvic {

class RandomGenerator final : public RandomSource {
 public:
  // `clock_seed` is asked once, at the first draw: a sub-second reading of the platform's clock.
  explicit RandomGenerator(std::uint64_t (*clock_seed)()) : clock_seed_(clock_seed) {}

  std::uint64_t below(std::uint64_t n) override;

  // The generator itself, for tests that need a known seed.
  void seed(std::uint64_t seed);
  std::uint64_t next();

 private:
  std::uint64_t (*clock_seed_)();
  bool seeded_ = false;
  std::uint64_t state_[4] = {};
};

}  // namespace luvic
