// The one switch between the code of record and the speed engine, set by the build
// (cmake -DLUVIC_SPEED_ENGINE=OFF for the code of record alone). Both are always built, so that
// the tests and the fuzz targets hold them to each other whichever a run takes.
#pragma once

#ifndef LUVIC_SPEED_ENGINE
#define LUVIC_SPEED_ENGINE 1
#endif

namespace luvic::engine {

inline constexpr bool kSpeedEngine = LUVIC_SPEED_ENGINE != 0;

}  // namespace luvic::engine
