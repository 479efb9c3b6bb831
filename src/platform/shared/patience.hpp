// The patience rules: how often and how long the output's procedure looks again at a name, or
// waits for a file, that other programs (another run, a virus scanner) are changing or holding.
#pragma once

#include <chrono>
#include <thread>

namespace luvic::patience {

// How long a name that changed while it was looked at (a link another run changed while it was
// followed), or that stands for a file being renamed over (another run's new output taking the
// name), is looked at again until it holds still: the old file stays in view, linkless, for as
// long as the file system's journal makes it (milliseconds while other runs sync), and on FUSE
// it is missing for a moment to some calls.
inline constexpr auto kRenameThrough = std::chrono::seconds(1);
// How long a file missing for a moment is looked for again (Windows, where Wine removes the old
// file before another run's new one takes its name).
inline constexpr auto kMomentMissing = std::chrono::seconds(1);
// How long an output written in place waits for another run's lock on it.
inline constexpr auto kLock = std::chrono::seconds(10);
// The pause between two tries of a lock.
inline constexpr auto kLockPause = std::chrono::milliseconds(5);
// How long a stage waits to take its name while another program holds the old file open
// (Windows, where an open file cannot be replaced).
inline constexpr auto kSharing = std::chrono::seconds(10);
// A refusal that is no sharing (access denied, the old file missing) lasts only a moment when it
// is another run's replace: not waited for as long (Windows).
inline constexpr auto kRefusal = std::chrono::seconds(1);
// The waits between two tries of a replace, doubled up to the longest: few tries when the old
// file stays held (Windows).
inline constexpr auto kFirstSharingWait = std::chrono::milliseconds(20);
inline constexpr auto kLongestSharingWait = std::chrono::milliseconds(320);

// Calls `look` until it returns true (its answer stands) or kRenameThrough has passed: the first
// hundred times at once, then every 100 microseconds. Returns whether the answer stood in time.
template <typename Look>
bool look_until_settled(Look look) {
  const auto deadline = std::chrono::steady_clock::now() + kRenameThrough;
  for (int tries = 0;; ++tries) {
    if (look()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (tries >= 100) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace luvic::patience
