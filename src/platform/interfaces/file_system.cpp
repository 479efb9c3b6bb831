// The seam's files: names for the ways an output is put in place.
#include "platform/interfaces/file_system.hpp"

namespace luvic {

const char* output_way_name(OutputWay way) {
  switch (way) {
    case OutputWay::replace:
      return "replace";
    case OutputWay::in_place:
      return "in place";
    case OutputWay::direct:
      return "direct";
    case OutputWay::refuse:
      return "refuse";
  }
  return "?";
}

}  // namespace luvic
