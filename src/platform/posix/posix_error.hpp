// The system's error numbers as the seam's FileError.
#pragma once

#include <string>

#include "platform/interfaces/file_error.hpp"

namespace luvic {

// The kind the program decides on for `error_number`, and the system's own text for it.
FileError error_from_errno(int error_number);

// `path` from the root, for a person to find it: the current directory in front of a relative one.
std::string absolute_path(const std::string& path);

// `error` with the file it is about (made absolute), unless it names one already.
FileError about(FileError error, const std::string& path);

}  // namespace luvic
