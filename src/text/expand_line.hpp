// expand_line: the eight variables of a template line replaced by the run's values.
#pragma once

#include <array>

#include "common/run_state.hpp"

namespace luvic {

// The values of $d $J $D $M $A $P $S $T, in that order, made once for all lines of a run.
struct ExpandValues {
  explicit ExpandValues(const RunState& state);
  std::array<ShortText, 8> texts;
  bool values_hold_dollar = false;  // then only the eight passes themselves give the result
};

// One pass per variable, in the order $d $J $D $M $A $P $S $T. A pass replaces each occurrence
// from left to right and goes on after the inserted value, so a value is never searched for its
// own variable, while the later passes see what the earlier ones inserted. The line never holds
// more than 255 characters.
ShortText expand_line(const ShortText& line, const RunState& state);

// The same for a line of at most 255 bytes, written into `out` (room for 255 bytes) without a
// copy on the way; gives its length.
std::size_t expand_line(std::string_view line, const ExpandValues& values, char* out);

}  // namespace luvic
