// Platform: every piece of the seam a run uses, handed to run_program by the entry point.
#pragma once

#include "platform/interfaces/clock.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/interfaces/memory_source.hpp"
#include "platform/interfaces/random_source.hpp"
#include "platform/interfaces/speaker.hpp"
#include "platform/interfaces/terminal.hpp"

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
