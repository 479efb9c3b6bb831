// PosixPlatform: every piece of the POSIX side, built once by the entry point.
#pragma once

#include "platform/interfaces/platform.hpp"
#include "platform/posix/posix_clock.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "platform/posix/posix_memory.hpp"
#include "platform/posix/posix_random.hpp"
#include "platform/posix/posix_speaker.hpp"
#include "platform/posix/posix_terminal.hpp"
#include "platform/shared/random_generator.hpp"

namespace luvic {

struct PosixPlatform {
  PosixFileSystem files;
  PosixClock clock;
  RandomGenerator random{posix_random_seed};
  PosixTerminal terminal;
  PosixSpeaker speaker{terminal};  // sounds on the terminal's virtual console, where it is one
  PosixErrorStream errors;
  PosixMemory memory;

  Platform platform() { return {files, clock, random, speaker, terminal, errors, memory}; }
};

}  // namespace luvic
