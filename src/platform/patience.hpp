// The patience rules: how often and how long the output's procedure looks again at a name, or
// waits for a file, that other programs (another run, a virus scanner) are changing or holding.
#pragma once

#include <chrono>

namespace luvic::patience {

// How often an output's name is looked up again when a link changed while it was followed
// (another run making the same output through the same link).
inline constexpr int kLookups = 20;
// How long a name renamed over while it is looked at is looked at again, until the rename is
// through: under other runs' syncs the old file stays in view, linkless, for milliseconds.
inline constexpr auto kRenameThrough = std::chrono::seconds(1);
// How long a file missing for a moment is looked for again (Windows, where Wine removes the old
// file before another run's new one takes its name).
inline constexpr auto kMomentMissing = std::chrono::seconds(1);
// How long an output written in place waits for another run's lock on it.
inline constexpr auto kLock = std::chrono::seconds(10);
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
// The pause between two tries of a lock.
inline constexpr auto kLockPause = std::chrono::milliseconds(5);

}  // namespace luvic::patience
