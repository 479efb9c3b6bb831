// The entry point on Windows: the Windows side of the seam, built once and handed to what the
// arguments ask for.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_platform.hpp"
#include "run/program_mode.hpp"

namespace {

// The arguments after the program's own name, each as code page 437 bytes, as the host's world
// passes them; a character that has no such byte becomes one no name can hold.
std::vector<std::string> command_line_arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(luvic::cp437_from_wide(words[i]));
  LocalFree(words);
  return arguments;
}

}  // namespace

int main() {
  // A drive with no disk in it is an error like any other, never a dialog box waiting for a
  // person: the run asks nothing.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  luvic::install_interrupt_cleanup();
  try {
    const std::vector<std::string> words = command_line_arguments();
    std::vector<std::string_view> arguments(words.begin(), words.end());

    luvic::WindowsPlatform windows;
    luvic::Platform platform = windows.platform();
    return luvic::run_mode(arguments, platform);
  } catch (const std::bad_alloc&) {
    // Too little memory even to start: nothing was written, and the status is still 0.
    return 0;
  }
}
