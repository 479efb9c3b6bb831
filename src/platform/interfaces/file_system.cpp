// The seam's files: names for the ways an output is put in place, for reports and tests.
#include "platform/interfaces/file_system.hpp"

#include <array>
#include <cstddef>

namespace luvic {

const char* output_way_name(OutputWay way) {
  // In OutputWay's order.
  constexpr std::array<const char*, 4> kNames = {"replace", "in place", "direct", "refuse"};
  static_assert(static_cast<std::size_t>(OutputWay::refuse) + 1 == kNames.size());
  const auto index = static_cast<std::size_t>(way);
  return index < kNames.size() ? kNames[index] : "?";
}

}  // namespace luvic
