// How long the output's procedure waits for what other runs do meanwhile, for every side alike:
// a name renamed over or changed while it was followed, a lock held.
#pragma once

#include <chrono>
#include <thread>

namespace luvic {

// A name that changed while it was looked at (a link another run changed while it was followed),
// or that stands for a file being renamed over (another run's new output taking the name), is
// looked at again until it holds still: the old file stays in view, linkless, for as
// long as the file system's journal makes it (milliseconds while other runs sync), and on FUSE it
// is missing for a moment to some calls. A second at the most.
inline constexpr auto kRenamePatience = std::chrono::seconds(1);

// An output written in place waits this long for another run's lock.
inline constexpr auto kLockPatience = std::chrono::seconds(10);

// Calls `look` until it returns true (its answer stands) or kRenamePatience has passed: the first
// hundred times at once, then every 100 microseconds. Returns whether the answer stood in time.
template <typename Look>
bool look_until_settled(Look look) {
  const auto deadline = std::chrono::steady_clock::now() + kRenamePatience;
  for (int tries = 0;; ++tries) {
    if (look()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (tries >= 100) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace luvic
