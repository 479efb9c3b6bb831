// The seam's memory: the one block a run reserves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

class MemorySource : private Uncopyable {
 public:
  virtual ~MemorySource() = default;

  // A block of `bytes`, or null when it cannot be had. Its bytes are not cleared: whoever
  // reserves it writes each part before reading it.
  [[nodiscard]] virtual std::unique_ptr<std::uint8_t[]> reserve(std::size_t bytes) = 0;
};

}  // namespace luvic
