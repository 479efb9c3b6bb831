// show_usage: the twelve lines of the usage text.
#pragma once

#include "screen/console.hpp"

namespace luvic {

// Writes the usage text at the cursor in its colours; the normal colours are in force at its end.
void show_usage(Console& console);

}  // namespace luvic
