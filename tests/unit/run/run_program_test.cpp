// run_program on the fake platform: every way a run can end, and what each leaves behind.
#include "run/run_program.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "platform/shared/cp437.hpp"
#include "screen/screen_texts.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"
#include "text/date_time_texts.hpp"

namespace luvic {
namespace {

using test_support::personal_record;

// Sets up a complete fake world, spoils one thing in it and checks how run_program ends. Each
// table row names the change, the files opened in order, the text on standard error, the output
// file's content, the final cursor and whether the tone sounds. install_world must come before the
// change, since the changes remove files or make operations on them fail. The last two tests cover
// a date change during the run and the use of standard input and output.
const std::string kConfiguration = test_support::Configuration{.heading = "# luvic",
                                                               .months_heading = "",
                                                               .no_mail = "no mail",
                                                               .tagline_file = "TAGS.TXT"}
                                       .text();

// Everything a normal run needs, and an output left by an earlier run.
void install_world(FakeFileSystem& files) {
  files.add_file("LUVIC.CFG", kConfiguration);
  files.add_file("TSTHOST.EXE", "");
  // This one record is the source of both the message count 1 and the call "DK1AB " in the
  // expanded text; the blank at the end of the call is kept.
  files.add_file("TSTHOST.DMS", personal_record("DK1AB "));
  files.add_file("TAGS.TXT", "Only tagline\r\n");
  // The bars keep neighbouring values apart, so that a missing or misplaced one shows in the
  // comparison.
  files.add_file("LUVIC.TXT", "$d $D $M $J|$A|$P|$S|$T\r\n");
  // An ending that must not touch the output is recognised by this text still being there.
  files.add_file("TSTLUVIC.TXT", "previous output");
}

const std::string kBannerLine = cp437_to_utf8(kBanner) + "\n";
// Must be defined before kUsage, which copies it while being initialised.
const std::string kRule = " " + std::string(62, '-') + "\n";
const std::string kUsage =
    "\n"
    "  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]\n"
    "         Default:  LUVIC.TXT      TSTLUVIC.TXT\n"
    "\n"
    " Variables which could be used in Inputfile are:\n" +
    kRule +
    " $S = Tagline.                                    $M = Month.\n"
    " $P = Call(s) which have personal mail.           $J = Year.\n"
    " $A = Number of active messages.                  $T = Time.\n"
    " $D = Date.                                       $d = Weekday.\n" +
    kRule + "\n";

using Opened = std::vector<std::string>;
// The lists from here to kAll each extend the one before, so the list a row uses tells how far the
// run got. An open that fails is listed as well: kToHost also serves the row where TSTHOST.EXE has
// been removed.
const Opened kToHost = {"open LUVIC.CFG", "open TSTHOST.EXE"};
const Opened kToBase = {"open LUVIC.CFG", "open TSTHOST.EXE", "open TSTHOST.DMS"};
// Ends with the first opening of the template, the probe. A missing template stops the run here;
// kToTemplate adds the second opening, which reads it.
const Opened kToTemplateProbe = {"open LUVIC.CFG", "open TSTHOST.EXE", "open TSTHOST.DMS",
                                 "open TAGS.TXT",  "open TAGS.TXT",    "open LUVIC.TXT"};
const Opened kToTemplate = {"open LUVIC.CFG", "open TSTHOST.EXE", "open TSTHOST.DMS",
                            "open TAGS.TXT",  "open TAGS.TXT",    "open LUVIC.TXT",
                            "open LUVIC.TXT"};
const Opened kAll = {"open LUVIC.CFG", "open TSTHOST.EXE", "open TSTHOST.DMS", "open TAGS.TXT",
                     "open TAGS.TXT",  "open LUVIC.TXT",   "open LUVIC.TXT",   "open TSTLUVIC.TXT"};
const std::string kOld = "previous output";
// What the template gives with the fake clock's own date and time: the day has no leading zero,
// but hours, minutes and seconds have two digits.
const std::string kExpanded = "Wednesday 5 January 2000|1|DK1AB |Only tagline|09:05:03\r\n";

struct EndingCase {
  const char* name;
  std::vector<std::string> arguments;
  // Called once, after install_world and before the run.
  void (*change)(FakePlatform&);
  // Compared in full, so an extra, missing or reordered opening fails the row.
  Opened opened;
  std::string errors;
  std::string output;
  CursorPosition cursor;
  bool tone = false;
};

// What each ending changes in the world.
void nothing(FakePlatform&) {}
void no_configuration(FakePlatform& f) { f.files.remove("LUVIC.CFG"); }
void no_host_program(FakePlatform& f) { f.files.remove("TSTHOST.EXE"); }
// Opening succeeds and only the first close fails. The run still ends with the message for a
// missing host program, followed by a different reason line.
void host_program_close_fails(FakePlatform& f) {
  f.files.fail(FakeOperation::close, "TSTHOST.EXE", 1);
}
// The one early ending here that says nothing: its row expects empty standard error and the cursor
// at row 4.
void no_memory(FakePlatform& f) { f.memory.fails = true; }
void no_message_base(FakePlatform& f) { f.files.remove("TSTHOST.DMS"); }
void no_template(FakePlatform& f) { f.files.remove("LUVIC.TXT"); }
// The template's second open, after its probe.
void template_opens_once(FakePlatform& f) { f.files.fail(FakeOperation::open, "LUVIC.TXT", 2); }
void output_read_only(FakePlatform& f) { f.files.make_read_only("TSTLUVIC.TXT"); }

const std::string kNotFound = "Inputfile  : LUVIC.TXT NOT found!!!\n";
// The byte \xFE is a code page 437 character, so the text is converted to the UTF-8 that standard
// error carries.
const std::string kIoError = cp437_to_utf8("\xFE  I/O error!...") + "\n\n";

// These line ends also explain the cursor in the table: from row 1, the empty line, the banner,
// the message and another empty line lead to row 5. Likewise the 12 lines of kUsage lead from row
// 4 to row 16.
const std::string kNoCfg = "\n" + kBannerLine + "  LUVIC.CFG not found!\n\n";
const std::string kNoHost = "\n" + kBannerLine + "  Requires TSTHOST...\n\n";
// Without a terminal each ending's message is followed by the file and the system's reason.
std::string missing(const char* name) {
  return "luvic: " + std::string(name) + ": No such file or directory\n";
}
const Opened kToCfg = {"open LUVIC.CFG"};

// The first four run with "?": an ending before the usage text comes first.
const EndingCase kEndings[] = {
    {"NoConfiguration",
     {"?"},
     no_configuration,
     kToCfg,
     kNoCfg + missing("LUVIC.CFG"),
     kOld,
     {1, 5}},
    {"NoHostProgram",
     {"?"},
     no_host_program,
     kToHost,
     kNoHost + missing("TSTHOST.EXE"),
     kOld,
     {1, 5}},
    {"HostProgramNotClosing",
     {"?"},
     host_program_close_fails,
     kToHost,
     kNoHost + "luvic: TSTHOST.EXE: Input/output error (the fake's)\n",
     kOld,
     {1, 5}},
    {"SaveAreaRefused", {"?"}, no_memory, kToHost, "", kOld, {1, 4}},
    {"LoneQuestionMark", {"?"}, nothing, kToHost, kUsage, kOld, {1, 16}},
    {"QuestionMarkInsideAName", {"-I:A?.TXT"}, nothing, kToHost, kUsage, kOld, {1, 16}},
    {"NoMessageBase",
     {},
     no_message_base,
     kToBase,
     "  TSTHOST.DMS not found!\n\n" + missing("TSTHOST.DMS"),
     kOld,
     {1, 6}},
    {"TemplateMissing",
     {},
     no_template,
     kToTemplateProbe,
     kNotFound + missing("LUVIC.TXT"),
     kOld,
     {1, 24},
     true},
    {"TemplateOpeningOnlyOnce", {}, template_opens_once, kToTemplate, "", kOld, {1, 24}},
    {"OutputCannotBeCreated",
     {},
     output_read_only,
     kAll,
     kIoError + "luvic: TSTLUVIC.TXT: The file is read-only\n",
     kOld,
     {1, 25}},
    {"NormalEnd", {}, nothing, kAll, "", kExpanded, {1, 24}},
    {"QuestionMarkOnlyInTheSecondArgument", {"x", "?"}, nothing, kAll, "", kExpanded, {1, 24}},
};

class RunProgramEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(RunProgramEnding, EndsWithStatusZeroAndTheNormalColours) {
  const EndingCase& c = GetParam();
  FakePlatform fake;
  install_world(fake.files);
  c.change(fake);
  std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
  Platform platform = fake.platform();
  ScreenAtEnd at_end;

  // The status is 0 for failed endings too, so callers can't tell them from it; the checks below
  // are what separate them.
  EXPECT_EQ(run_program(arguments, platform, &at_end), 0);

  Opened opened;
  for (const std::string& event : fake.files.events()) {
    // Other events, such as closing, are left out, which keeps the table to the order in which
    // files are reached.
    if (event.starts_with("open ")) opened.push_back(event);
  }
  EXPECT_EQ(opened, c.opened);
  EXPECT_EQ(fake.errors.written, c.errors);
  EXPECT_EQ(fake.files.file("TSTLUVIC.TXT"), c.output);
  EXPECT_EQ(fake.files.standard_output(), "");
  EXPECT_EQ(fake.terminal.written, "") << "nothing is painted without a terminal";
  EXPECT_EQ(at_end.cursor, c.cursor);
  // Whatever colours the messages used, the run must hand the screen back in the ones it started
  // with.
  EXPECT_EQ(at_end.current_attribute, at_end.normal_attribute);
  // Only the row for a missing template expects these three steps, in this order; the others
  // require a silent speaker.
  const std::vector<std::string> tone = {"tone 800", "wait 500", "silence"};
  EXPECT_EQ(fake.speaker.events, c.tone ? tone : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProgramEnding, testing::ValuesIn(kEndings),
                         test_support::CaseName());

// Reads characters straight from the screen cells, without colours or conversion. Row and column
// count from 0, unlike the cursor, and the caller must keep column plus length within the row.
std::string row_text(const TextScreen& screen, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>(screen.at(column + static_cast<int>(i), row).character);
  }
  return text;
}

// The screen shows the first date reading and the picked line; the output the second reading,
// the month name of the first, and the New Year text.
TEST(RunProgram, RunPassingMidnightOnNewYearsEve) {
  FakePlatform fake;
  install_world(fake.files);
  // Takes the place of the template from install_world, so that the date, the tagline and the time
  // are all that is compared.
  fake.files.add_file("LUVIC.TXT", "$d $D $M $J|$S|$T\r\n");
  // Two dates but a single time: the day changes between the first and second date reading, and
  // the fourth number is the weekday, 4 for Thursday and 5 for Friday.
  fake.clock.dates = {{2026, 12, 31, 4}, {2027, 1, 1, 5}};
  fake.clock.times = {{23, 59, 59, 99}};
  Platform platform = fake.platform();
  ScreenAtEnd at_end;
  run_program({}, platform, &at_end);

  // The order matters: the time is read between the two dates, which is how 23:59:59 ends up
  // beside a date in the new year.
  EXPECT_EQ(fake.clock.readings, (std::vector<std::string>{"date", "time", "date"}));
  EXPECT_EQ(fake.files.file("TSTLUVIC.TXT"),
            "Friday 1 December 2027|" + std::string(kNewYearText) + "|23:59:59\r\n");
  EXPECT_EQ(row_text(at_end.screen, 0, 0, 27), " Thursday, 31 December 2026");
  // The tagline picked from the file is still what the screen shows, although the output has the
  // New Year text in its place.
  EXPECT_EQ(row_text(at_end.screen, 19, 1, 15), "Only tagline...");
}

// Bare options: the template comes from standard input and standard output carries the output
// file's text and nothing else.
TEST(RunProgram, BareOptionsUseStandardInputAndOutput) {
  FakePlatform fake;
  install_world(fake.files);
  // Differs from the template in LUVIC.TXT, which also exists, so the result shows which of the
  // two was read.
  fake.files.set_standard_input("$D|$A|$P\r\n");
  std::vector<std::string_view> arguments = {"-I:", "-O:"};
  Platform platform = fake.platform();
  EXPECT_EQ(run_program(arguments, platform), 0);
  EXPECT_EQ(fake.files.standard_output(), "5|1|DK1AB \r\n");
  EXPECT_EQ(fake.errors.written, "");
  // An output file of the default name is present and must keep its old text when the output goes
  // to standard output.
  EXPECT_EQ(fake.files.file("TSTLUVIC.TXT"), "previous output");
}

}  // namespace
}  // namespace luvic
