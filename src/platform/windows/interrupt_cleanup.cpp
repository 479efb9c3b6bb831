// interrupt_cleanup: the console control handler and the state it reads.
#include "platform/windows/interrupt_cleanup.hpp"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

// The handler runs on a thread of its own; this lock stands in for holding signals.
CRITICAL_SECTION held_lock;
bool installed = false;

wchar_t pending_temporary[MAX_PATH * 2];
bool has_pending_temporary = false;

struct InterruptText {
  HANDLE handle = nullptr;
  char bytes[8192];
  DWORD size = 0;
};
InterruptText interrupt_texts[2];

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Kept held to the end: the run's own thread must not go on writing meanwhile.
  EnterCriticalSection(&held_lock);
  if (has_pending_temporary) DeleteFileW(pending_temporary);
  for (const InterruptText& text : interrupt_texts) {
    if (text.handle != nullptr && text.size > 0) write_all(text.handle, {text.bytes, text.size});
  }
  // Not ExitProcess: the run's thread may hold the heap's lock, which the library's own
  // clean-up at exit would then wait for.
  TerminateProcess(GetCurrentProcess(), 0);
  return TRUE;
}

}  // namespace

void install_interrupt_cleanup() {
  if (installed) return;
  InitializeCriticalSection(&held_lock);
  installed = true;
  SetConsoleCtrlHandler(on_control, TRUE);
}

void set_pending_temporary(const wchar_t* path) {
  InterruptsHeld held;
  if (path == nullptr || std::wcslen(path) >= std::size(pending_temporary)) {
    has_pending_temporary = false;
    return;
  }
  std::wcscpy(pending_temporary, path);
  has_pending_temporary = true;
}

void set_interrupt_text(InterruptTextFor slot, void* handle, std::string_view bytes) {
  InterruptText& text = interrupt_texts[slot == InterruptTextFor::console ? 0 : 1];
  if (bytes.empty() && text.size == 0) return;  // nothing set, nothing to take back
  InterruptsHeld held;
  text.size = static_cast<DWORD>(std::min(bytes.size(), sizeof text.bytes));
  std::memcpy(text.bytes, bytes.data(), text.size);
  text.handle = text.size > 0 ? static_cast<HANDLE>(handle) : nullptr;
}

InterruptsHeld::InterruptsHeld() {
  if (installed) EnterCriticalSection(&held_lock);
}

InterruptsHeld::~InterruptsHeld() {
  if (installed) LeaveCriticalSection(&held_lock);
}

}  // namespace luvic
