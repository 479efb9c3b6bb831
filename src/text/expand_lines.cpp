// expand_lines: one scan over the block for line ends and "$"; lines without a variable are
// copied in spans as long as they come, lines with simple ones are made in one pass, and every
// other line takes expand_line.
#include "text/expand_lines.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/copy_short.hpp"
#include "common/text_reader.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace luvic {

namespace {

constexpr std::size_t kMax = ShortText::kMaxLength;
constexpr std::size_t kChunk = 64;
static_assert(TextReader::kLinesSlack >= kChunk);
static_assert(TextWriter::kRoomSlack >= ExpandValues::kShortValue);
static_assert(TextWriter::kRoomSlack >= ExpandValues::kSlack);

// For each byte, the index of the variable that "$" and it make, or -1.
constexpr std::array<std::int8_t, 256> kVariableOf = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  const char letters[8] = {'d', 'J', 'D', 'M', 'A', 'P', 'S', 'T'};
  for (int v = 0; v < 8; ++v) table[static_cast<unsigned char>(letters[v])] = v;
  return table;
}();

// Where the "$" and the CRs stand in the 64 bytes at `bytes`, one bit a byte.
struct Marks {
  std::uint64_t dollars = 0;
  std::uint64_t line_ends = 0;
};

inline Marks marks_of(const char* bytes) {
  Marks marks;
#if defined(__SSE2__)
  const __m128i dollar = _mm_set1_epi8('$');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (int k = 0; k < 4; ++k) {
    const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const auto bits = [&](__m128i wanted) {
      return static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part, wanted))))
             << (16 * k);
    };
    marks.dollars |= bits(dollar);
    marks.line_ends |= bits(carriage_return);
  }
#else
  for (std::size_t i = 0; i < kChunk; ++i) {
    marks.dollars |= static_cast<std::uint64_t>(bytes[i] == '$') << i;
    marks.line_ends |= static_cast<std::uint64_t>(bytes[i] == '\r') << i;
  }
#endif
  return marks;
}

// A part of a line: the first 32 bytes in two fixed steps (most parts are shorter), the rest in
// 16-byte steps; both sides have the slack for it.
inline void copy_part(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, 16);
  std::memcpy(to + 16, from + 16, 16);
  for (std::size_t i = 32; i < size; i += 16) std::memcpy(to + i, from + i, 16);
}

template <bool kShortValues>
void expand_lines_with(std::string_view lines, const ExpandValues& values, TextWriter& writer) {
  const char* const in = lines.data();
  const std::size_t size = lines.size();
  // The line being read: where it starts, and whether it is being made in the writer's room.
  std::size_t line_start = 0;
  std::size_t copied = 0;  // input before this is in the output; at most line_start unless made
  char* out = nullptr;     // the line's room while it is being made, else null
  std::size_t out_length = 0;
  std::size_t grown = 0;  // what the line's variables so far may add to it
  bool exact = false;     // the line needs the eight passes themselves
  const auto pass_on_plain_lines = [&] {
    if (line_start > copied) writer.write_lines(std::string_view(in + copied, line_start - copied));
    copied = line_start;
  };
  const auto on_dollar = [&](std::size_t at) {
    const int variable = kVariableOf[static_cast<unsigned char>(in[at + 1])];
    if (variable < 0 || exact) return;
    // A "$" in a value, or one right before the variable, can make a variable for a later
    // pass; a line that grows past 255 characters loses its end in some pass.
    if (values.values_hold_dollar || (at > line_start && in[at - 1] == '$') ||
        at + 2 - line_start + grown + values.growth[variable] > kMax) {
      exact = true;
      return;
    }
    if (out == nullptr) {
      pass_on_plain_lines();
      out = writer.line_room();
      out_length = 0;
    }
    copy_part(out + out_length, in + copied, at - copied);
    out_length += at - copied;
    const ExpandValues::Padded& value = values.padded[variable];
    if constexpr (kShortValues) {
      for (std::size_t i = 0; i < ExpandValues::kShortValue; i += 16) {
        std::memcpy(out + out_length + i, value.bytes + i, 16);
      }
    } else {
      copy_in_steps(out + out_length, value.bytes, value.length);
    }
    out_length += value.length;
    grown += values.growth[variable];
    copied = at + 2;
  };
  const auto on_line_end = [&](std::size_t at) {
    const std::size_t length = at - line_start;
    const std::size_t next = at + 1 < size && in[at + 1] == '\n' ? at + 2 : at + 1;
    if (exact || length + grown > kMax) {
      if (out == nullptr) {
        pass_on_plain_lines();
        out = writer.line_room();
      }
      const std::string_view line(in + line_start, length < kMax ? length : kMax);
      writer.end_line(expand_line(line, values, out));
      copied = next;
    } else if (out != nullptr) {
      copy_part(out + out_length, in + copied, at - copied);
      writer.end_line(out_length + (at - copied));
      copied = next;
    } else if (next == at + 1) {
      // A line ended by a CR alone still gets its LF.
      pass_on_plain_lines();
      char* room = writer.line_room();
      copy_part(room, in + line_start, length);
      writer.end_line(length);
      copied = next;
    }
    out = nullptr;
    grown = 0;
    exact = false;
    line_start = next;
  };

  for (std::size_t chunk = 0; chunk < size; chunk += kChunk) {
    Marks marks = marks_of(in + chunk);
    if (size - chunk < kChunk) {
      const std::uint64_t inside = (std::uint64_t{1} << (size - chunk)) - 1;
      marks.dollars &= inside;
      marks.line_ends &= inside;
    }
    for (std::uint64_t events = marks.dollars | marks.line_ends; events != 0;
         events &= events - 1) {
      const std::size_t at = chunk + static_cast<std::size_t>(std::countr_zero(events));
      if (marks.line_ends & events & (~events + 1)) {
        on_line_end(at);
      } else {
        on_dollar(at);
      }
    }
  }
  pass_on_plain_lines();
}

}  // namespace

bool expand_lines(std::string_view lines, const ExpandValues& values, TextWriter& writer) {
  if (values.values_short) {
    expand_lines_with<true>(lines, values, writer);
  } else {
    expand_lines_with<false>(lines, values, writer);
  }
  return !writer.failed();
}

}  // namespace luvic
