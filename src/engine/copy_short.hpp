// copy_short: copying the few bytes of a line or a value without a library call.
#pragma once

#include <cstddef>
#include <cstring>

namespace luvic {

// memcpy for the short runs of a line (at most a few hundred bytes), inlined: 16-byte steps and
// one overlapping step for the rest, so that no byte outside either run is touched.
inline void copy_short(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) std::memcpy(to + i, from + i, 16);
    if (i < size) std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// The same in whole 16-byte steps, where up to 15 bytes past the end of both runs may be read
// and written (a buffer's slack): fewer branches for the short pieces of a template line.
inline void copy_in_steps(char* to, const char* from, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 16) std::memcpy(to + i, from + i, 16);
}

}  // namespace luvic
