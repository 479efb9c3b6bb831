// PageBlock: a buffer for large reads that starts on a page boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace luvic {

// The system copies a read into a page-aligned buffer up to several times faster than into one
// at an odd offset, and where malloc puts a large block depends on what came before it (the
// command line's length was enough to change it).
inline constexpr std::align_val_t kPageAlignment{4096};

struct PageBlockDelete {
  void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, kPageAlignment); }
};
using PageBlock = std::unique_ptr<std::uint8_t[], PageBlockDelete>;

// `size` bytes, not cleared.
inline PageBlock make_page_block(std::size_t size) {
  return PageBlock(static_cast<std::uint8_t*>(::operator new[](size, kPageAlignment)));
}

}  // namespace luvic
