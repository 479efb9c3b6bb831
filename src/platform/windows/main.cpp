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

// The arguments after the program's own name, as typed.
std::vector<std::wstring> typed_arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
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
    luvic::WindowsPlatform windows;
    // Each as code page 437 bytes, as the host's world passes them; a character that has no such
    // byte becomes one no name can hold, and the typed text is kept to show such a name.
    std::vector<std::string> words;
    for (const std::wstring& typed : typed_arguments()) {
      words.push_back(luvic::cp437_from_wide(typed));
      windows.files.remember_typed_argument(typed);
    }
    std::vector<std::string_view> arguments(words.begin(), words.end());

    luvic::Platform platform = windows.platform();
    return luvic::run_mode(arguments, platform);
  } catch (const std::bad_alloc&) {
    // Too little memory even to start: nothing was written, and the status is still 0.
    return 0;
  }
}
