// What an interrupted run must still do on Windows: remove its temporary output and leave
// standard error as the run's ending would have.
#pragma once

#include <string_view>

namespace luvic {

// Handles Ctrl+C, Ctrl+Break and the console window being closed: the handler removes the
// pending temporary file, writes what was set for an interrupt, and ends the process with
// status 0.
void install_interrupt_cleanup();

// The named temporary output file being written, or none (nullptr).
void set_pending_temporary(const wchar_t* path);

// Where a text for an interrupt goes: the console the screen is on, or standard error.
enum class InterruptTextFor { console, error_stream };
// Bytes to write to `handle` if the run is interrupted from now on (an empty text: nothing).
void set_interrupt_text(InterruptTextFor slot, void* handle, std::string_view bytes);

// Holds the interrupt handler back while in scope: a temporary file cannot be left behind between
// its creation and set_pending_temporary, nor an output written in place be left half done.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace luvic
