// marks_of: the one scan of the template expansion, for "$" and CR in 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace luvic {

inline constexpr std::size_t kMarkChunk = 64;

#if defined(__SSE2__)
// The marks of 16 of them, as bits from `shift` on.
inline std::uint64_t marks_of_part(__m128i part, int shift) {
  const __m128i marked = _mm_or_si128(_mm_cmpeq_epi8(part, _mm_set1_epi8('$')),
                                      _mm_cmpeq_epi8(part, _mm_set1_epi8('\r')));
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marked))) << shift;
}
#endif

// Where a "$" or a CR stands in the kMarkChunk bytes at `bytes`, one bit a byte.
inline std::uint64_t marks_of(const char* bytes) {
#if defined(__SSE2__)
  // Four steps written out: a loop over them is not unrolled at -O2.
  const __m128i* parts = reinterpret_cast<const __m128i*>(bytes);
  return marks_of_part(_mm_loadu_si128(parts), 0) | marks_of_part(_mm_loadu_si128(parts + 1), 16) |
         marks_of_part(_mm_loadu_si128(parts + 2), 32) |
         marks_of_part(_mm_loadu_si128(parts + 3), 48);
#else
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < kMarkChunk; ++i) {
    marks |= static_cast<std::uint64_t>(bytes[i] == '$' || bytes[i] == '\r') << i;
  }
  return marks;
#endif
}

}  // namespace luvic
