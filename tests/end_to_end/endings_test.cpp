// Every way a run ends, with no terminal: exit status, standard error, the output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "end_to_end/program_texts.hpp"
#include "support/case_name.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

// A template whose expansion does not depend on the clock or on chance.
constexpr std::string_view kTemplate = "Count $A\r\nMail $P\r\n";
// Both values follow from the examples' message base, so a test that replaces TSTHOST.DMS cannot
// use this text. The two blanks after the first call sign belong to the expected bytes.
constexpr std::string_view kExpanded = "Count 8\r\nMail DK1AB  PA3XYZ OE1KLM\r\n";
// Stands in the output file before a run; finding it unchanged afterwards proves that an early end
// did not touch the file.
constexpr std::string_view kPrevious = "the previous run's text\r\n";

using Setup = std::function<void(const ScratchDirectory&)>;

// The name is captured by value because the returned function runs later, inside the test, when
// this parameter is long gone.
Setup removes(std::string name) {
  return [name](const ScratchDirectory& dir) { dir.remove(name); };
}

// The file has to go first, since create_directory does not put a directory in place of a regular
// file.
Setup makes_directory(std::string name) {
  return [name](const ScratchDirectory& dir) {
    dir.remove(name);
    std::filesystem::create_directory(dir / name);
  };
}

Setup removes_both(std::string a, std::string b) {
  return [a, b](const ScratchDirectory& dir) {
    dir.remove(a);
    dir.remove(b);
  };
}

// One way to end: what is changed in the directory, the arguments, and what must be found
// afterwards. file and reason are set together or left null together; with a null file no reason
// line is expected on standard error.
struct EndingCase {
  const char* name;
  Setup setup;
  std::vector<std::string> arguments;
  std::string expected_err;
  // Empty means that the output is not read at all, as where TSTLUVIC.TXT has been made a
  // directory.
  std::string_view expected_output;  // TSTLUVIC.TXT afterwards; it held kPrevious before
  // The file an early end is about and the system's reason, told after the message.
  const char* file = nullptr;
  const char* reason = nullptr;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

// These texts must be defined before kEndings, which copies them: globals of one file are
// initialised from top to bottom, and a later one would still be empty.
const std::string kNoConfig = early_end_lines("  LUVIC.CFG not found!");
const std::string kNoHost = early_end_lines("  Requires TSTHOST...");
const std::string kNoMessageBase = "  TSTHOST.DMS not found!\n\n";
const std::string kIoErrorLines = std::string(kIoError) + "\n\n";
const std::string kUsage(kUsageLines);
// Does nothing but can be called; an empty std::function would throw bad_function_call when the
// test runs it.
const Setup kNothing = [](const ScratchDirectory&) {};

// Cases with two causes at once fix the order of the checks: a missing configuration is reported
// before a missing host or a request for usage, and a missing host before usage. A question mark
// counts anywhere in the first argument, even inside an output name, but not in the second, where
// the run goes on as normal. A directory in place of a file ends the run as a missing file does,
// with only the system's reason differing.
const EndingCase kEndings[] = {
    {"ConfigMissing",
     removes("LUVIC.CFG"),
     {},
     kNoConfig,
     kPrevious,
     "LUVIC.CFG",
     "No such file or directory"},
    {"ConfigMissingBeforeUsage",
     removes("LUVIC.CFG"),
     {"?"},
     kNoConfig,
     kPrevious,
     "LUVIC.CFG",
     "No such file or directory"},
    {"ConfigMissingBeforeHostCheck",
     removes_both("LUVIC.CFG", "TSTHOST.EXE"),
     {},
     kNoConfig,
     kPrevious,
     "LUVIC.CFG",
     "No such file or directory"},
    {"ConfigIsADirectory",
     makes_directory("LUVIC.CFG"),
     {},
     kNoConfig,
     kPrevious,
     "LUVIC.CFG",
     "Is a directory"},
    {"HostMissing",
     removes("TSTHOST.EXE"),
     {},
     kNoHost,
     kPrevious,
     "TSTHOST.EXE",
     "No such file or directory"},
    {"HostMissingBeforeUsage",
     removes("TSTHOST.EXE"),
     {"?"},
     kNoHost,
     kPrevious,
     "TSTHOST.EXE",
     "No such file or directory"},
    {"HostIsADirectory",
     makes_directory("TSTHOST.EXE"),
     {},
     kNoHost,
     kPrevious,
     "TSTHOST.EXE",
     "Is a directory"},
    {"UsageLoneQuestionMark", kNothing, {"?"}, kUsage, kPrevious},
    {"UsageSlashQuestionMark", kNothing, {"/?"}, kUsage, kPrevious},
    {"UsageQuestionMarkInOutputName", kNothing, {"-o:new?.txt", "-i:LUVIC.TXT"}, kUsage, kPrevious},
    {"UsageNotAskedInSecondArgument", kNothing, {"-i:LUVIC.TXT", "?"}, "", kExpanded},
    {"MessageBaseMissing",
     removes("TSTHOST.DMS"),
     {},
     kNoMessageBase,
     kPrevious,
     "TSTHOST.DMS",
     "No such file or directory"},
    {"MessageBaseIsADirectory",
     makes_directory("TSTHOST.DMS"),
     {},
     kNoMessageBase,
     kPrevious,
     "TSTHOST.DMS",
     "Is a directory"},
    {"TemplateMissing",
     removes("LUVIC.TXT"),
     {},
     "Inputfile  : LUVIC.TXT NOT found!!!\n",
     kPrevious,
     "LUVIC.TXT",
     "No such file or directory"},
    {"TemplateMissingShownWithoutDirectories",
     kNothing,
     {"-i:C:\\TEXT\\NEWS.TXT"},
     "Inputfile  : NEWS.TXT NOT found!!!\n",
     kPrevious,
     "C:/TEXT/NEWS.TXT",
     "No such file or directory"},
    {"TemplateIsADirectory",
     makes_directory("LUVIC.TXT"),
     {},
     "Inputfile  : LUVIC.TXT NOT found!!!\n",
     kPrevious,
     "LUVIC.TXT",
     "Is a directory"},
    {"OutputInMissingDirectory",
     kNothing,
     {"-o:NODIR\\OUT.TXT"},
     kIoErrorLines,
     kPrevious,
     "NODIR/OUT.TXT",
     "No such file or directory"},
    {"OutputIsADirectory",
     makes_directory("TSTLUVIC.TXT"),
     {},
     kIoErrorLines,
     "",
     "TSTLUVIC.TXT",
     "Is a directory"},
    {"NormalRun", kNothing, {}, "", kExpanded},
    {"NormalRunWithReadOnlyMessageBase",
     [](const ScratchDirectory& dir) { chmod((dir / "TSTHOST.DMS").c_str(), 0444); },
     {},
     "",
     kExpanded},
};

class Ending : public testing::TestWithParam<EndingCase> {};

// The template and the old output are written before the setup, which may remove them or put a
// directory in their place. The names are noted after it, so that the last comparison shows only
// what the program itself added or removed.
TEST_P(Ending, ExitsZeroWithItsPlainLinesAndOutput) {
  const EndingCase& c = GetParam();
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.TXT", kTemplate);
  dir.write("TSTLUVIC.TXT", kPrevious);
  c.setup(dir);
  std::vector<std::string> before = dir.names();

  ProcessResult run = run_luvic(dir, {.arguments = c.arguments});

  // Early ends give status 0 as a normal run does; what tells them apart is standard error and the
  // output file.
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(run.timed_out);
  // The message comes first and the line with the file and the system's reason after it. Comparing
  // the whole stream also proves that a normal run writes nothing there.
  EXPECT_EQ(run.err, c.expected_err + (c.file ? reason_line(dir, c.file, c.reason) : ""));
  EXPECT_EQ(run.out, "");
  if (!c.expected_output.empty()) {
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), c.expected_output);
  }
  // No file is left behind or created beside the output.
  EXPECT_EQ(dir.names(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, Ending, testing::ValuesIn(kEndings),
                         test_support::CaseName());

// The file whose permissions are taken away, and the message that its absence would give.
struct UnreadableCase {
  const char* file;
  std::string expected_err;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.file; }

class UnreadableForTheUser : public testing::TestWithParam<UnreadableCase> {};

// Refused by the system counts as missing; the message base needs only read permission.
TEST_P(UnreadableForTheUser, EndsAsIfTheFileWereMissing) {
  // Changing to another user needs root, and root itself would not be stopped by the permission
  // bits.
  if (geteuid() != 0) GTEST_SKIP() << "only root can run luvic as another user";
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.TXT", kTemplate);
  // The other user may create files here, so a missing output file afterwards comes from the early
  // end and not from a directory closed to that user.
  chmod(dir.path().c_str(), 0777);
  // Mode 0 takes away reading as well, which refuses the file to the other user altogether.
  chmod((dir / GetParam().file).c_str(), 0);
  ProcessResult run = run_luvic(dir, {.user = 65534});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            GetParam().expected_err + reason_line(dir, GetParam().file, "Permission denied"));
  EXPECT_FALSE(dir.exists("TSTLUVIC.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    AsNobody, UnreadableForTheUser,
    testing::Values(UnreadableCase{"LUVIC.CFG", kNoConfig}, UnreadableCase{"TSTHOST.EXE", kNoHost},
                    UnreadableCase{"TSTHOST.DMS", kNoMessageBase},
                    UnreadableCase{"LUVIC.TXT", "Inputfile  : LUVIC.TXT NOT found!!!\n"}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter's name, so the dot
      // is dropped: LUVIC.CFG becomes LUVICCFG.
      std::string name = info.param.file;
      name.erase(name.find('.'), 1);
      return name;
    });

// The endings above start with an old output file to replace; here there is none, and the run must
// create it.
TEST(EndingWithoutPreviousOutput, NormalRunCreatesTheOutputFile) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.TXT", kTemplate);
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
}

// Covers one missing file for each of the four early ends. With no old output to keep, not even an
// empty file may appear.
TEST(EndingWithoutPreviousOutput, EarlyEndsCreateNoOutputFile) {
  for (const char* missing : {"LUVIC.CFG", "TSTHOST.EXE", "TSTHOST.DMS", "LUVIC.TXT"}) {
    ScratchDirectory dir = ScratchDirectory::with_examples();
    dir.remove(missing);
    ProcessResult run = run_luvic(dir);
    EXPECT_EQ(run.exit_status, 0) << missing;
    EXPECT_FALSE(dir.exists("TSTLUVIC.TXT")) << "without " << missing;
  }
}

TEST(StandardStreams, BareOutputOptionWritesOnlyTheTextToStandardOutput) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.TXT", kTemplate);
  // The option with nothing after the colon selects standard output. The stream must hold the
  // expanded text and no screen output, and the default file must not appear beside it.
  ProcessResult run = run_luvic(dir, {.arguments = {"-o:"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, kExpanded);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(dir.exists("TSTLUVIC.TXT"));
}

// A reader that has gone away is a write error: the message, and still status 0.
TEST(StandardStreams, StandardOutputToAClosedPipeGivesTheIoError) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  std::string big;
  // Each line has 28 bytes, so the template comes to 560,000, far more than the 65,536 a Linux
  // pipe usually holds.
  for (int i = 0; i < 20000; ++i) big += "More than a pipe holds, $A\r\n";
  dir.write("LUVIC.TXT", big);
  ProcessResult run = run_luvic(dir, {.arguments = {"-o:"}, .output_to_closed_pipe = true});
  // By default a write to a closed pipe kills the process with SIGPIPE. Signal 0 proves that the
  // program lives on and sees the failed write as an error, which it then reports as broken pipe.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            std::string(kIoError) + "\n\n" + reason_line(dir, "standard output", "Broken pipe"));
}

// An empty tagline file name is not standard input: the run cannot hang on it.
TEST(StandardStreams, EmptyConfigurationNeverWaitsForStandardInput) {
  // Not on 1 January, when the tagline would be the greeting.
  std::optional<Environment> june = faketime_environment("2027-06-15 08:00:00");
  if (!june) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.CFG", "");
  dir.write("LUVIC.TXT", "[$S][$d][$M]\r\n");
  // Standard input stays open without sending anything, so a read from it would block. The timeout
  // of five seconds turns such a hang into a failed test.
  ProcessResult run = run_luvic(
      dir, {.input_held_open = true, .environment = *june, .timeout = std::chrono::seconds(5)});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  // An empty configuration names neither weekdays nor months, so $d and $M become nothing, while
  // $S gets the fallback text.
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), "[\xFE No TagLiNe AvailaBle...][][]\r\n");
}

// The message count has no 16-bit wrap: 65,537 records are 65537 messages, not 1.
TEST(MessageCount, LargeMessageBaseIsCountedWhole) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  // A record takes 128 bytes. The 127 blanks at the end fall one short of another record and must
  // not be counted: 8,388,863 / 128 is 65537 with 127 left over. Records of blanks name nobody,
  // which gives $P its own fallback.
  dir.write("TSTHOST.DMS", std::string(65537 * 128, ' ') + std::string(127, ' '));
  dir.write("LUVIC.TXT", "$A [$P]\r\n");
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), "65537 [nobody, sorry]\r\n");
}

// Byte 26 ends the text, and what follows it is dropped. The line it cuts off is still written and
// gets the CR LF it did not have. In the literal the escape stops at 1A because the n after it is
// no hexadecimal digit.
TEST(StandardStreams, BareInputOptionReadsTheTemplateUpToByte26) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  ProcessResult run = run_luvic(
      dir, {.arguments = {"-i:", "-o:"}, .input = "Piped $A\r\nno line end\x1Anever read\r\n"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "Piped 8\r\nno line end\r\n");
  EXPECT_EQ(run.err, "");
}

// Only the input is redirected: the text must reach the default file and leave standard output
// empty. The input has no line end at all, yet its single line is expanded and closed with CR LF.
TEST(StandardStreams, TemplateFromStandardInputToTheDefaultOutputFile) {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  ProcessResult run = run_luvic(dir, {.arguments = {"-i:"}, .input = "Mail $P"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), "Mail DK1AB  PA3XYZ OE1KLM\r\n");
}

}  // namespace
}  // namespace luvic::e2e
