// start_writeback: a large output's pages sent on to the disk while the rest is still written.
#pragma once

#include <cstdint>

#include "platform/posix/system_features.hpp"

namespace luvic {

// The sync before an output takes its name waits for every page still to be written; started
// step by step as the text is made, the disk works while the program does.
inline constexpr std::uint64_t kWritebackStep = 8u << 20;

// After bytes [before, after) of `fd` were written: starts the write-out of the whole steps they
// completed, where the system can. It waits for nothing and changes nothing the sync does; a
// failure (a pipe, a terminal) is of no meaning.
inline void start_writeback([[maybe_unused]] int fd, [[maybe_unused]] std::uint64_t before,
                            [[maybe_unused]] std::uint64_t after) {
#if LUVIC_HAS_EARLY_WRITEBACK
  const std::uint64_t from = before / kWritebackStep * kWritebackStep;
  const std::uint64_t to = after / kWritebackStep * kWritebackStep;
  if (to > from) {
    sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from),
                    SYNC_FILE_RANGE_WRITE);
  }
#endif
}

}  // namespace luvic
