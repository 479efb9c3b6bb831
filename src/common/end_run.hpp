// end_run: the one way a run ends early, unwinding to the entry point with exit status 0.
#pragma once

namespace luvic {

// Thrown only by end_run and caught only by run_program (and by the set-up check, which runs
// single stages), so that every open file is closed by its owner on the way out.
struct RunEnded {};

// Ends the run at once: nothing more is written to the console, the screen or any file.
[[noreturn]] void end_run();

}  // namespace luvic
