// The first argument's conventions: --version, --check, -h and --help, and everything else a run.
#include "run/program_mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"

namespace luvic {
namespace {

struct ModeCase {
  const char* name;
  std::vector<std::string_view> arguments;
  ProgramMode mode;
  bool usage;
};

class ProgramModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ProgramModeTest, FirstArgumentDecides) {
  EXPECT_EQ(program_mode(GetParam().arguments), GetParam().mode);
  EXPECT_EQ(usage_wanted(GetParam().arguments), GetParam().usage);
}

const ModeCase kModeCases[] = {
    {"NoArgumentsRun", {}, ProgramMode::run, false},
    {"Version", {"--version"}, ProgramMode::version, false},
    {"VersionIgnoresWhatFollows", {"--version", "-o:x"}, ProgramMode::version, false},
    {"VersionOnlyAsFirstArgument", {"-i:a", "--version"}, ProgramMode::run, false},
    {"VersionMatchedExactly", {"--VERSION"}, ProgramMode::run, false},
    {"Check", {"--check"}, ProgramMode::check, false},
    {"CheckWithOptions", {"--check", "-i:news.tpl"}, ProgramMode::check, false},
    {"CheckMatchedExactly", {"--checks"}, ProgramMode::run, false},
    {"QuestionMarkShowsUsage", {"?"}, ProgramMode::run, true},
    {"QuestionMarkInAName", {"-i:a?b"}, ProgramMode::run, true},
    {"ShortHelp", {"-h"}, ProgramMode::run, true},
    {"LongHelp", {"--help"}, ProgramMode::run, true},
    {"HelpOnlyAsFirstArgument", {"-i:a", "-h"}, ProgramMode::run, false},
    {"QuestionMarkOnlyInSecondArgument", {"-i:a", "?"}, ProgramMode::run, false},
    {"CapitalHIsNoHelp", {"-H"}, ProgramMode::run, false},
    {"HelpWithMoreIsNoHelp", {"-help"}, ProgramMode::run, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionTest, PrintsOneLineAndNeedsNoFile) {
  FakePlatform fake;  // no file at all
  Platform platform = fake.platform();
  std::vector<std::string_view> arguments = {"--version"};
  EXPECT_EQ(run_mode(arguments, platform), 0);
  EXPECT_EQ(fake.files.standard_output(), "luvic 4.02\n");
  for (const std::string& event : fake.files.events()) {
    EXPECT_NE(event.find("<stdout>"), std::string::npos) << event;
  }
  EXPECT_TRUE(fake.terminal.written.empty());
  EXPECT_TRUE(fake.errors.written.empty());
}

TEST(CheckModeTest, PaintsNothingAndGivesTheCheckStatus) {
  FakePlatform fake;
  fake.terminal.is_present = true;
  Platform platform = fake.platform();
  std::vector<std::string_view> arguments = {"--check"};
  EXPECT_EQ(run_mode(arguments, platform), 1);  // nothing is there
  EXPECT_NE(fake.files.standard_output().find("LUVIC.CFG"), std::string::npos);
  EXPECT_TRUE(fake.terminal.written.empty());
  EXPECT_TRUE(fake.errors.written.empty());
}

// What a run leaves: the screen and everything the platform saw.
struct RunTrace {
  ScreenAtEnd screen;
  std::vector<std::string> file_events;
  std::string errors;
  std::vector<std::string> tones;
};

RunTrace trace_run(std::vector<std::string_view> arguments, bool with_configuration) {
  FakePlatform fake;
  if (with_configuration) fake.files.add_file("LUVIC.CFG", "Sunday\r\n");
  fake.files.add_file("TSTHOST.EXE", "");
  fake.files.add_file("TSTHOST.DMS", "");
  fake.files.add_file("LUVIC.TXT", "$d\r\n");
  Platform platform = fake.platform();
  RunTrace trace;
  EXPECT_EQ(run_program(arguments, platform, &trace.screen), 0);
  trace.file_events = fake.files.events();
  trace.errors = fake.errors.written;
  trace.tones = fake.speaker.events;
  return trace;
}

void expect_same_run(const RunTrace& a, const RunTrace& b) {
  EXPECT_TRUE(a.screen.screen.cells == b.screen.screen.cells);
  EXPECT_EQ(a.screen.cursor, b.screen.cursor);
  EXPECT_EQ(a.screen.current_attribute, b.screen.current_attribute);
  EXPECT_EQ(a.file_events, b.file_events);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.tones, b.tones);
}

TEST(HelpTest, HelpRunsExactlyAsQuestionMark) {
  for (bool with_configuration : {true, false}) {
    SCOPED_TRACE(with_configuration ? "with LUVIC.CFG" : "without LUVIC.CFG");
    RunTrace question = trace_run({"?"}, with_configuration);
    expect_same_run(trace_run({"-h"}, with_configuration), question);
    expect_same_run(trace_run({"--help", "-o:x"}, with_configuration), question);
  }
  // With LUVIC.CFG the usage text is shown and the message base is never opened.
  RunTrace help = trace_run({"-h"}, true);
  EXPECT_NE(help.errors.find("  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]"), std::string::npos)
      << help.errors;
  for (const std::string& event : help.file_events) {
    EXPECT_EQ(event.find("TSTHOST.DMS"), std::string::npos) << event;
  }
}

}  // namespace
}  // namespace luvic
