// The program's version, set in one place only: the project's CMake file.
#pragma once

#include <string_view>

#ifndef LUVIC_VERSION
#error "LUVIC_VERSION is set by the build (CMakeLists.txt, project VERSION)"
#endif

namespace luvic {

inline constexpr std::string_view kVersion = LUVIC_VERSION;

}  // namespace luvic
