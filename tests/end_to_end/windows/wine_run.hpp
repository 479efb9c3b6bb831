// Runs luvic.exe under Wine as the end-to-end tests run build/luvic: detached, no console.
#pragma once

#include <optional>
#include <string>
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

}  // namespace luvic::e2e
