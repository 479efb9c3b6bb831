// PosixMemory.
#include "platform/posix/posix_memory.hpp"

#include <new>

namespace luvic {

std::unique_ptr<std::uint8_t[]> PosixMemory::reserve(std::size_t bytes) {
  // Not cleared: a slot is written before it is read, and clearing costs a run as much as the
  // rest of its start-up.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace luvic
