// Standard input, output and error as the run's own: never some other file under their numbers.
#pragma once

namespace luvic {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that the terminal or a
// file opened later cannot take its number and receive what was meant for it.
void fill_closed_standard_descriptors();

}  // namespace luvic
