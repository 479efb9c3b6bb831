// PosixRandom: xoshiro256** seeded once, at the first draw, from the clock's nanoseconds.
#pragma once

#include <cstdint>

#include "platform/random_source.hpp"

namespace luvic {

class PosixRandom final : public RandomSource {
 public:
  std::uint64_t below(std::uint64_t n) override;

  // The generator itself, for tests that need a known seed.
  void seed(std::uint64_t seed);
  std::uint64_t next();

 private:
  bool seeded_ = false;
  std::uint64_t state_[4] = {};
};

}  // namespace luvic
