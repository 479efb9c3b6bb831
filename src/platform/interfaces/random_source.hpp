// The seam's pseudo-random source, seeded from the clock once per run.
#pragma once

#include <cstdint>

#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

class RandomSource : private Uncopyable {
 public:
  virtual ~RandomSource() = default;

  // A whole number from 0 to n - 1, each with the same chance; n is at least 1.
  virtual std::uint64_t below(std::uint64_t n) = 0;
};

}  // namespace luvic
