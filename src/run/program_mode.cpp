// program_mode and run_mode: the conventions of a Linux command on top of the run's own line.
#include "run/program_mode.hpp"

#include <string>

#include "run/check_setup.hpp"
#include "run/run_program.hpp"
#include "run/show_help.hpp"
#include "run/version.hpp"
#include "screen/screen_texts.hpp"

namespace luvic {

namespace {

// The screen's texts carry the version too; they must not drift from the build's.
static_assert(kBanner.substr(9, kVersion.size()) == kVersion);
static_assert(kTitleLine.substr(45, kVersion.size()) == kVersion);

bool first_argument_is(Arguments arguments, std::string_view wanted) {
  return !arguments.empty() && arguments[0] == wanted;
}

constexpr int kUsageErrorStatus = 2;

// The first argument that starts with "--" and is none of ours, or an empty view.
std::string_view unknown_option(Arguments arguments) {
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with("--")) continue;
    const bool ours = argument == "--version" || argument == "--check" || argument == "--help";
    if (!ours) return argument;
  }
  return {};
}

int write_to_standard_output(FileSystem& files, const std::string& text) {
  Opened<OutputFile> out = files.create_text_output();
  return out && !out->write(text).failed() && !out->commit().failed() ? 0 : 1;
}

}  // namespace

ProgramMode program_mode(Arguments arguments) {
  if (first_argument_is(arguments, "-h") || first_argument_is(arguments, "--help")) {
    return ProgramMode::help;
  }
  if (first_argument_is(arguments, "--version")) return ProgramMode::version;
  if (!unknown_option(arguments).empty()) return ProgramMode::unknown_option;
  if (first_argument_is(arguments, "--check")) return ProgramMode::check;
  return ProgramMode::run;
}

bool usage_wanted(Arguments arguments) { return usage_requested(arguments); }

int run_mode(Arguments arguments, Platform& platform) {
  switch (program_mode(arguments)) {
    case ProgramMode::help:
      return write_to_standard_output(platform.files, help_text());
    case ProgramMode::version:
      return write_to_standard_output(platform.files, "luvic " + std::string(kVersion) + "\n");
    case ProgramMode::unknown_option:
      platform.errors.write(unknown_option_text(unknown_option(arguments)));
      return kUsageErrorStatus;
    case ProgramMode::check:
      return check_setup(arguments, platform.files);
    case ProgramMode::run:
      break;
  }
  return run_program(arguments, platform);
}

}  // namespace luvic
