// PosixMemory and the reserve for running out of memory.
#include "platform/posix/posix_memory.hpp"

#include <sys/mman.h>

#include <new>

namespace luvic {

namespace {

// Mapped apart from the heap, so that giving it back frees address space too (RLIMIT_AS).
constexpr std::size_t kErrorReserve = 256 * 1024;
void* error_reserve = nullptr;

void give_back_reserve() {
  munmap(error_reserve, kErrorReserve);
  error_reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool reserve_memory_for_errors() {
  void* block =
      mmap(nullptr, kErrorReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  error_reserve = block;
  std::set_new_handler(give_back_reserve);
  return true;
}

std::unique_ptr<std::uint8_t[]> PosixMemory::reserve(std::size_t bytes) {
  // Not cleared: a slot is written before it is read, and clearing costs a run as much as the
  // rest of its start-up.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace luvic
