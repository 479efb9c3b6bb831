// Platform: every piece of the seam a run uses, handed to run_program by the entry point.
#pragma once

#include "platform/clock.hpp"
#include "platform/file_system.hpp"
#include "platform/memory_source.hpp"
#include "platform/random_source.hpp"
#include "platform/speaker.hpp"
#include "platform/terminal.hpp"

namespace luvic {

struct Platform {
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  Speaker& speaker;
  Terminal& terminal;
  ErrorStream& errors;
  MemorySource& memory;
};

}  // namespace luvic
