// program_mode and run_mode: the conventions of a Linux command on top of the run's own line.
#include "run/program_mode.hpp"

#include <string>

#include "run/check_setup.hpp"
#include "run/run_program.hpp"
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

int show_version(FileSystem& files) {
  std::unique_ptr<OutputFile> out = files.create_output(ShortText());
  if (!out) return 1;
  std::string line = "luvic " + std::string(kVersion) + "\n";
  return out->write(line) && out->commit() ? 0 : 1;
}

}  // namespace

ProgramMode program_mode(Arguments arguments) {
  if (first_argument_is(arguments, "--version")) return ProgramMode::version;
  if (first_argument_is(arguments, "--check")) return ProgramMode::check;
  return ProgramMode::run;
}

bool usage_wanted(Arguments arguments) {
  return usage_requested(arguments) || first_argument_is(arguments, "-h") ||
         first_argument_is(arguments, "--help");
}

int run_mode(Arguments arguments, Platform& platform) {
  switch (program_mode(arguments)) {
    case ProgramMode::version:
      return show_version(platform.files);
    case ProgramMode::check:
      return check_setup(arguments, platform.files);
    case ProgramMode::run:
      break;
  }
  return run_program(arguments, platform);
}

}  // namespace luvic
