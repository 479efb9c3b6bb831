// Where a user is sent to read more, or to find a set-up to start from: places of the system the
// program is built for, chosen here and nowhere else.
#pragma once

#include <string_view>

namespace luvic {

#ifdef _WIN32
// The help's last words: the manual is the text in the zip.
inline constexpr std::string_view kManualPointer = "See luvic.txt beside luvic.exe.";
// The example set-up shipped with the program, as the zip holds it.
inline constexpr std::string_view kExamplesDirectory = "the folder examples beside luvic.exe";
#else
inline constexpr std::string_view kManualPointer =
    "The names a run takes and the files it reads: luvic(1).";
// As the Debian package installs it.
inline constexpr std::string_view kExamplesDirectory = "/usr/share/doc/luvic/examples";
#endif

}  // namespace luvic
