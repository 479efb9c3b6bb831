// expand_line: the eight variables of a template line replaced by the run's values.
#pragma once

#include "common/run_state.hpp"

namespace luvic {

// One pass per variable, in the order $d $J $D $M $A $P $S $T. A pass replaces each occurrence
// from left to right and goes on after the inserted value, so a value is never searched for its
// own variable, while the later passes see what the earlier ones inserted. The line never holds
// more than 255 characters.
ShortText expand_line(const ShortText& line, const RunState& state);

}  // namespace luvic
