// Where a user is sent to read more, or to find a set-up to start from: places of the system the
// program is built for.
#pragma once

#include <string_view>

namespace luvic {

// The manual, as the help's last line names it.
inline constexpr std::string_view kManualName = "luvic(1)";

// The example set-up shipped with the program, as the Debian package installs it.
inline constexpr std::string_view kExamplesDirectory = "/usr/share/doc/luvic/examples";

}  // namespace luvic
