// WindowsMemory: the run's one block from the heap.
#pragma once

#include "platform/interfaces/memory_source.hpp"

namespace luvic {

class WindowsMemory final : public MemorySource {
 public:
  std::unique_ptr<std::uint8_t[]> reserve(std::size_t bytes) override;
};

}  // namespace luvic
