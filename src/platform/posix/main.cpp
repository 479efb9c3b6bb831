// The entry point: the POSIX side of the seam, built once and handed to what the arguments ask for.
#include <unistd.h>

#include <new>
#include <string_view>
#include <vector>

#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "run/program_mode.hpp"

int main(int argc, char** argv) {
  luvic::fill_closed_standard_descriptors();
  luvic::install_interrupt_cleanup();
  if (!luvic::reserve_memory_for_errors()) {
    // Too little memory to start a run: the I/O error's plain lines, written as they stand.
    static constexpr char kOutOfMemory[] = "\xE2\x96\xA0  I/O error!...\n\nluvic: out of memory\n";
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1);
    return 0;
  }
  try {
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    luvic::PosixPlatform posix;
    luvic::Platform platform = posix.platform();
    return luvic::run_mode(arguments, platform);
  } catch (const std::bad_alloc&) {
    // Too little memory even to start: nothing was written, and the status is still 0.
    return 0;
  }
}
