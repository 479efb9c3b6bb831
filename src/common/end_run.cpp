// end_run.
#include "common/end_run.hpp"

namespace luvic {

void end_run() { throw RunEnded{}; }

}  // namespace luvic
