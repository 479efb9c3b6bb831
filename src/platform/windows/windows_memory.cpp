// WindowsMemory: the run's block from new (nothrow), left uncleared.
#include "platform/windows/windows_memory.hpp"

#include <new>

namespace luvic {

std::unique_ptr<std::uint8_t[]> WindowsMemory::reserve(std::size_t bytes) {
  // Not cleared, as on the other side: a slot is written before it is read.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace luvic
