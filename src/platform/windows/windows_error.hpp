// The system's error codes (GetLastError) as the seam's FileError.
#pragma once

#include <string>

#include "platform/interfaces/file_error.hpp"

namespace luvic {

// The kind the program decides on for `error_code`, and the system's own text for it.
FileError error_from_code(unsigned long error_code);

// The last error of this thread, as error_from_code gives it.
FileError last_error();

// `path` (wide) from the root, as UTF-8, for a person to find it.
std::string absolute_path(const std::wstring& path);

// `error` with the file it is about (made absolute), unless it names one already.
FileError about(FileError error, const std::wstring& path);

}  // namespace luvic
