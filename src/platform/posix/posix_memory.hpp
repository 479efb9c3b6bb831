// PosixMemory: the run's one block from the heap.
#pragma once

#include "platform/interfaces/memory_source.hpp"

namespace luvic {

// Sets memory aside for the ending of a run that runs out of it: the first allocation that fails
// gives it back to the system before it reports the failure, so that the report itself (the
// exception, the I/O error's lines) can still be made. False when even that much is not there.
bool reserve_memory_for_errors();

class PosixMemory final : public MemorySource {
 public:
  std::unique_ptr<std::uint8_t[]> reserve(std::size_t bytes) override;
};

}  // namespace luvic
