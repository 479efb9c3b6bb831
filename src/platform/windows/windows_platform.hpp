// WindowsPlatform: every piece of the Windows side, built once by the entry point.
#pragma once

#include "platform/interfaces/platform.hpp"
#include "platform/shared/random_generator.hpp"
#include "platform/windows/windows_clock.hpp"
#include "platform/windows/windows_file_system.hpp"
#include "platform/windows/windows_memory.hpp"
#include "platform/windows/windows_random.hpp"
#include "platform/windows/windows_speaker.hpp"
#include "platform/windows/windows_terminal.hpp"

namespace luvic {

struct WindowsPlatform {
  WindowsFileSystem files;
  WindowsClock clock;
  RandomGenerator random{windows_random_seed};
  WindowsTerminal terminal;
  WindowsSpeaker speaker;
  WindowsErrorStream errors;
  WindowsMemory memory;

  Platform platform() { return {files, clock, random, speaker, terminal, errors, memory}; }
};

}  // namespace luvic
