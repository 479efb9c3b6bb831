// The system's error numbers as the seam's FileError.
#pragma once

#include "platform/file_error.hpp"

namespace luvic {

// The kind the program decides on for `error_number`, and the system's own text for it.
FileError error_from_errno(int error_number);

}  // namespace luvic
