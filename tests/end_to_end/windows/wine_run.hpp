// Runs luvic.exe under Wine as the end-to-end tests run build/luvic: detached, no console.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit

// luvic.exe as $LUVIC_TEST_WINDOWS_PROGRAM names it; none when it is not set.
std::optional<std::string> windows_program();

// Runs `command` (cmd, luvic.exe, ...) under Wine in `directory`; as options.user, in a prefix
// of that user's.
ProcessResult run_wine(const ScratchDirectory& directory, std::vector<std::string> command,
                       const ProcessOptions& options = {});

// Runs luvic.exe with `options` in `directory`, as run_luvic runs the Linux program.
ProcessResult run_windows_luvic(const ScratchDirectory& directory,
                                const ProcessOptions& options = {});

// What Wine's luvic.exe writes for people into a file or pipe, for the program's UTF-8 text: in
// the code page Wine gives it there (437), with CR LF line ends; a glyph of a control byte (the
// arrow of 26) as "?". Only the characters the tests use are known; another fails the test.
std::string windows_text(std::string_view utf8);

// luvic.exe with `arguments` as a command for a terminal (Wine gives it a console there), and the
// environment that runs it in the test user's prefix.
std::vector<std::string> windows_luvic_command(const std::vector<std::string>& arguments);
Environment wine_settings();

}  // namespace luvic::e2e
