// find_byte: the first place of a byte in a short run of bytes, without a library call.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace luvic {

// Index of the first `byte` in bytes[0, size), or `size`. Lines are short, so the cost of a
// call to memchr, not the scan, is what counts: this one is inlined and 16 bytes a step.
inline std::size_t find_byte(const char* bytes, std::size_t size, char byte) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  for (; i + 16 <= size; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == byte) return i;
  }
  return size;
}

// The same where up to 15 bytes after bytes[size] may be read (a buffer's slack): whole 16-byte
// steps, no byte-by-byte tail.
inline std::size_t find_byte_in_slack(const char* bytes, std::size_t size, char byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  for (std::size_t i = 0; i < size; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted));
    if (mask != 0) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      return at < size ? at : size;
    }
  }
  return size;
#else
  return find_byte(bytes, size, byte);
#endif
}

}  // namespace luvic
