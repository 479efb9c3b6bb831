// The conventions of a Linux command: -h, --help, --version, --check, unknown options; else a run.
#include "run/program_mode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"
#include "support/case_name.hpp"
#include "support/wide_lines.hpp"

namespace luvic {
namespace {

// Tests how the arguments select a mode, then what run_mode does in the modes that end without a
// normal run. The table asks program_mode and usage_wanted about the same arguments. The later
// tests call run_mode on a FakePlatform and read the exit status, standard output, standard error,
// the terminal and the log of file events, so they also show what a mode leaves untouched.
struct ModeCase {
  const char* name;
  std::vector<std::string_view> arguments;
  ProgramMode mode;
  bool usage;
};

class ProgramModeTest : public ::testing::TestWithParam<ModeCase> {};

// The two answers are independent: "?" still gives the mode run and is marked only by
// usage_wanted, whereas -h and --help are a mode of their own for which usage_wanted is false.
TEST_P(ProgramModeTest, FirstArgumentDecides) {
  EXPECT_EQ(program_mode(GetParam().arguments), GetParam().mode);
  EXPECT_EQ(usage_wanted(GetParam().arguments), GetParam().usage);
}

// A known first argument such as --version or --help settles the mode even before an unknown
// option. --check does not: "--check --quiet" is refused. Two dashes make an unknown option in the
// first or second argument, while "-x" or "-help" with one dash still leads to a run.
const ModeCase kModeCases[] = {
    {"NoArgumentsRun", {}, ProgramMode::run, false},
    {"Version", {"--version"}, ProgramMode::version, false},
    {"VersionIgnoresWhatFollows", {"--version", "-o:x"}, ProgramMode::version, false},
    {"VersionOnlyAsFirstArgument", {"-i:a", "--version"}, ProgramMode::run, false},
    {"Check", {"--check"}, ProgramMode::check, false},
    {"CheckWithOptions", {"--check", "-i:news.tpl"}, ProgramMode::check, false},
    {"QuestionMarkShowsUsage", {"?"}, ProgramMode::run, true},
    {"QuestionMarkInAName", {"-i:a?b"}, ProgramMode::run, true},
    {"ShortHelp", {"-h"}, ProgramMode::help, false},
    {"LongHelp", {"--help"}, ProgramMode::help, false},
    {"HelpIgnoresWhatFollows", {"--help", "--whatever"}, ProgramMode::help, false},
    {"HelpOnlyAsFirstArgument", {"-i:a", "-h"}, ProgramMode::run, false},
    {"QuestionMarkOnlyInSecondArgument", {"-i:a", "?"}, ProgramMode::run, false},
    {"CapitalHIsNoHelp", {"-H"}, ProgramMode::run, false},
    {"HelpWithMoreIsNoHelp", {"-help"}, ProgramMode::run, false},
    // An option of a Linux command that is none of ours: never a run that replaces the output.
    {"MisspelledCheck", {"--chek"}, ProgramMode::unknown_option, false},
    {"VersionMatchedExactly", {"--VERSION"}, ProgramMode::unknown_option, false},
    {"CheckMatchedExactly", {"--checks"}, ProgramMode::unknown_option, false},
    {"LongOptionWithAValue", {"--output=x.txt"}, ProgramMode::unknown_option, false},
    {"UnknownOptionInTheSecondArgument", {"-i:a", "--verbose"}, ProgramMode::unknown_option, false},
    {"UnknownOptionAfterCheck", {"--check", "--quiet"}, ProgramMode::unknown_option, false},
    {"SingleDashIsNoOption", {"-x"}, ProgramMode::run, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramModeTest, ::testing::ValuesIn(kModeCases),
                         test_support::CaseName());

TEST(VersionTest, PrintsOneLineAndNeedsNoFile) {
  FakePlatform fake;  // no file at all
  Platform platform = fake.platform();
  std::vector<std::string_view> arguments = {"--version"};
  EXPECT_EQ(run_mode(arguments, platform), 0);
  EXPECT_EQ(fake.files.standard_output(), "luvic 4.02\n");
  // Each event must concern standard output, so an attempt to open a file would fail here even if
  // it found nothing. The loop accepts an empty log; the comparison above is what proves the line
  // was printed.
  for (const std::string& event : fake.files.events()) {
    EXPECT_NE(event.find("<stdout>"), std::string::npos) << event;
  }
  EXPECT_TRUE(fake.terminal.written.empty());
  EXPECT_TRUE(fake.errors.written.empty());
}

TEST(CheckModeTest, PaintsNothingAndGivesTheCheckStatus) {
  FakePlatform fake;
  // With a terminal present, painting would be possible, so the empty terminal text below means
  // something.
  fake.terminal.is_present = true;
  Platform platform = fake.platform();
  std::vector<std::string_view> arguments = {"--check"};
  EXPECT_EQ(run_mode(arguments, platform), 1);  // nothing is there
  // The report goes to standard output even when the check fails, and it names the configuration
  // file that was not found.
  EXPECT_NE(fake.files.standard_output().find("LUVIC.CFG"), std::string::npos);
  EXPECT_TRUE(fake.terminal.written.empty());
  EXPECT_TRUE(fake.errors.written.empty());
}

// The help is the Linux command's, in any directory: nothing is looked for, nothing painted.
TEST(HelpTest, PrintsTheHelpOnStandardOutputAndNeedsNoFile) {
  for (std::string_view help : {"-h", "--help"}) {
    FakePlatform fake;
    fake.terminal.is_present = true;
    Platform platform = fake.platform();
    std::vector<std::string_view> arguments = {help};
    EXPECT_EQ(run_mode(arguments, platform), 0);
    const std::string& out = fake.files.standard_output();
    for (const char* part : {"-I:NAME", "-O:NAME", "-O: alone", "'?'", "--check", "--version",
                             "--help", "$d", "$D", "$M", "$J", "$T", "$A", "$P", "$S", "LUVIC.CFG",
                             "TSTHOST.EXE", "TSTHOST.DMS", "luvic(1)"}) {
      EXPECT_NE(out.find(part), std::string::npos) << part << " missing from:\n" << out;
    }
    // What a start script may rely on.
    for (const char* status : {"a run always exits 0", "exits 1 on a problem", "exits 2"}) {
      EXPECT_NE(out.find(status), std::string::npos) << status << " missing from:\n" << out;
    }
    for (const std::string& event : fake.files.events()) {
      EXPECT_NE(event.find("<stdout>"), std::string::npos) << event;
    }
    EXPECT_TRUE(fake.terminal.written.empty());
    EXPECT_TRUE(fake.errors.written.empty());
    EXPECT_EQ(test_support::lines_wider_than(out, 80), std::vector<std::string>{});
    // Read whole on a terminal of 24 rows, the shell's next prompt on the last.
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 23) << out;
  }
}

TEST(UnknownOptionTest, SaysSoOnStandardErrorAndEndsWithTwo) {
  FakePlatform fake;
  // The configuration is there to be found, so an empty event log shows that the option was
  // refused before any file was tried, not that a search came to nothing.
  fake.files.add_file("LUVIC.CFG", "Sunday\r\n");
  Platform platform = fake.platform();
  std::vector<std::string_view> arguments = {"--chek"};
  // Status 2 keeps a mistyped option apart from a failed check, which gives 1.
  EXPECT_EQ(run_mode(arguments, platform), 2);
  EXPECT_EQ(fake.errors.written,
            "luvic: unknown option '--chek'\nTry 'luvic --help' for more information.\n");
  // Stricter than in the help test: not even an event for standard output is allowed here.
  EXPECT_EQ(fake.files.events(), std::vector<std::string>{}) << "no file was even looked for";
  EXPECT_EQ(fake.files.standard_output(), "");
}

}  // namespace
}  // namespace luvic
