// Runs luvic.exe under Wine as the end-to-end tests run build/luvic: detached, no console.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "end_to_end/luvic_run.hpp"

namespace luvic::e2e {

// luvic.exe as $LUVIC_TEST_WINDOWS_PROGRAM names it; none when it is not set.
std::optional<std::string> windows_program();

// Runs `command` (cmd, luvic.exe, ...) under Wine in `directory`; as options.user, in a prefix
// of that user's.
ProcessResult run_wine(const RunDirectory& directory, std::vector<std::string> command,
                       const LuvicOptions& options = {});

// Runs luvic.exe with `options` in `directory`, as run_luvic runs the Linux program.
ProcessResult run_windows_luvic(const RunDirectory& directory, const LuvicOptions& options = {});

}  // namespace luvic::e2e
