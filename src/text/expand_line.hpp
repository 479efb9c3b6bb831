// expand_line: the eight variables of a template line replaced by the run's values.
#pragma once

#include <array>

#include "common/run_state.hpp"

namespace luvic {

// The values of $d $J $D $M $A $P $S $T, in that order, made once for all lines of a run.
struct ExpandValues {
  static constexpr std::size_t kSlack = 16;  // bytes a line and its room need after their end

  explicit ExpandValues(const RunState& state);
  std::array<ShortText, 8> texts;
  // The same bytes with room after them, for copies in whole steps.
  struct Padded {
    char bytes[ShortText::kMaxLength + kSlack] = {};
    std::size_t length = 0;
  };
  std::array<Padded, 8> padded;
  bool values_hold_dollar = false;  // then only the eight passes themselves give the result
  // What each value adds to a line's length, at least 0: their sum over a line's variables
  // bounds the line's length after every pass.
  std::array<std::size_t, 8> growth{};
  std::size_t longest_value = 0;
};

// One pass per variable, in the order $d $J $D $M $A $P $S $T. A pass replaces each occurrence
// from left to right and goes on after the inserted value, so a value is never searched for its
// own variable, while the later passes see what the earlier ones inserted. The line never holds
// more than 255 characters.
ShortText expand_line(const ShortText& line, const RunState& state);

// The same for a line of at most 255 bytes, written into `out` without a copy on the way; gives
// its length. kSlack bytes after the line's end must be readable, and `out` must have room for
// 255 + kSlack bytes (what lies past the length is of no meaning).
std::size_t expand_line(std::string_view line, const ExpandValues& values, char* out);

}  // namespace luvic
