// PosixMemory.
#include "platform/posix/posix_memory.hpp"

#include <new>

namespace luvic {

std::unique_ptr<std::uint8_t[]> PosixMemory::reserve(std::size_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
}

}  // namespace luvic
