// expand_lines: one scan over the block for line ends and "$"; lines without a variable are
// copied in spans as long as they come, lines with simple ones are made in one pass, and every
// other line takes expand_line.
#include "text/expand_lines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/copy_short.hpp"
#include "common/text_reader.hpp"
#include "text/marks_of.hpp"

namespace luvic {

namespace {

constexpr std::size_t kMax = ShortText::kMaxLength;
constexpr std::size_t kChunk = kMarkChunk;
static_assert(TextReader::kLinesSlack >= kChunk);
// A value's first 64 bytes are copied in one go, a line part's first 32.
static_assert(TextWriter::kRoomSlack >= 64 && ExpandValues::kSlack >= 16);
static_assert(TextWriter::kRoomSlack >= ExpandValues::kSlack);

// For each byte, the index of the variable that "$" and it make, or -1.
constexpr std::array<std::int8_t, 256> kVariableOf = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  const char letters[8] = {'d', 'J', 'D', 'M', 'A', 'P', 'S', 'T'};
  for (int v = 0; v < 8; ++v) table[static_cast<unsigned char>(letters[v])] = v;
  return table;
}();

// Copies in fixed steps for the usual sizes, where both sides have the slack for them: a part
// of a line (most are shorter than 32 bytes) and a value (most have at most 64).
inline void copy_part(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, 16);
  std::memcpy(to + 16, from + 16, 16);
  for (std::size_t i = 32; i < size; i += 16) std::memcpy(to + i, from + i, 16);
}

template <bool kLongValues>
inline void copy_value(char* to, const ExpandValues::Padded& value) {
  std::memcpy(to, value.bytes, 16);
  std::memcpy(to + 16, value.bytes + 16, 16);
  std::memcpy(to + 32, value.bytes + 32, 16);
  std::memcpy(to + 48, value.bytes + 48, 16);
  if constexpr (kLongValues) {
    for (std::size_t i = 64; i < value.length; i += 16) std::memcpy(to + i, value.bytes + i, 16);
  }
}

std::uintptr_t address(const char* at) { return reinterpret_cast<std::uintptr_t>(at); }

// kOnePass: no value holds a "$", so that lines with simple variables can take one pass;
// kLongValues: some value is longer than 64 bytes.
template <bool kOnePass, bool kLongValues>
void expand_lines_with(std::string_view lines, const ExpandValues& values, TextWriter& writer) {
  const char* const in = lines.data();
  const std::size_t size = lines.size();
  // The line being read, and where the output goes on: lines are made in the writer's block.
  const char* line_start = in;
  const char* copied = in;  // input before this is in the output; at most line_start unless made
  char* next_line = writer.line_room();
  char* lines_end = writer.lines_end();
  char* out = nullptr;  // while the line is being made, where it goes on
  // How far the line may reach, less what its variables so far may add to it, before it would
  // pass 255 characters in some pass; 0 once the line needs the eight passes themselves.
  std::uintptr_t limit = address(in) + kMax;
  const auto pass_on_plain_lines = [&] {
    if (line_start > copied) {
      writer.take_lines(next_line);
      writer.write_lines(std::string_view(copied, line_start - copied));
      next_line = writer.line_room();
    }
    copied = line_start;
  };
  const auto end_line = [&](char* end) {
    end[0] = '\r';
    end[1] = '\n';
    next_line = end + 2;
    if (next_line >= lines_end) {
      writer.take_lines(next_line);
      next_line = writer.line_room();
    }
  };
  const auto on_dollar = [&](const char* at) {
    const int variable = kVariableOf[static_cast<unsigned char>(at[1])];
    if (variable < 0) return;
    const std::size_t growth = values.growth[variable];
    // A "$" in a value, or one right before the variable, can make a variable for a later
    // pass; a line that grows past 255 characters loses its end in some pass.
    if (!kOnePass || (at > line_start && at[-1] == '$') || address(at) + 2 + growth > limit) {
      limit = 0;
      return;
    }
    if (out == nullptr) {
      pass_on_plain_lines();
      out = next_line;
    }
    copy_part(out, copied, at - copied);
    out += at - copied;
    const ExpandValues::Padded& value = values.padded[variable];
    copy_value<kLongValues>(out, value);
    out += value.length;
    limit -= growth;
    copied = at + 2;
  };
  const auto on_line_end = [&](const char* at) {
    const std::size_t length = at - line_start;
    // Where the lines end with a CR, the byte after them is no LF.
    const char* next = at[1] == '\n' ? at + 2 : at + 1;
    if (address(at) > limit) {
      if (out == nullptr) pass_on_plain_lines();
      const std::string_view line(line_start, std::min(length, kMax));
      end_line(next_line + expand_line(line, values, next_line));
      copied = next;
    } else if (out != nullptr) {
      copy_part(out, copied, at - copied);
      end_line(out + (at - copied));
      copied = next;
    } else if (next == at + 1) {
      // A line ended by a CR alone still gets its LF.
      pass_on_plain_lines();
      copy_part(next_line, line_start, length);
      end_line(next_line + length);
      copied = next;
    }
    out = nullptr;
    line_start = next;
    limit = address(next) + kMax;
  };

  for (std::size_t chunk = 0; chunk < size; chunk += kChunk) {
    std::uint64_t events = marks_of(in + chunk);
    if (size - chunk < kChunk) events &= (std::uint64_t{1} << (size - chunk)) - 1;
    const char* const base = in + chunk;
    for (; events != 0; events &= events - 1) {
      const char* at = base + std::countr_zero(events);
      if (*at == '\r') {
        on_line_end(at);
      } else {
        on_dollar(at);
      }
    }
  }
  pass_on_plain_lines();
  writer.take_lines(next_line);
}

}  // namespace

bool expand_lines(std::string_view lines, const ExpandValues& values, TextWriter& writer) {
  if (values.values_hold_dollar) {
    expand_lines_with<false, true>(lines, values, writer);
  } else if (values.longest_value > 64) {
    expand_lines_with<true, true>(lines, values, writer);
  } else {
    expand_lines_with<true, false>(lines, values, writer);
  }
  return !writer.error().failed();
}

bool expand_text(TextReader& reader, const ExpandValues& values, TextWriter& writer) {
  static_assert(TextReader::kViewSlack >= ExpandValues::kSlack);
  while (!reader.ended()) {
    if (std::string_view lines = reader.read_lines_view(); !lines.empty()) {
      if (!expand_lines(lines, values, writer)) return false;
      continue;
    }
    const std::string_view line = reader.read_line_view();
    if (!writer.end_line(expand_line(line, values, writer.line_room()))) return false;
  }
  return true;
}

}  // namespace luvic
