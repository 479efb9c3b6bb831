// luvic --check on the in-memory platform: the report, its warnings and its exit status.
#include "run/check_setup.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"
#include "support/wide_lines.hpp"

namespace luvic {
namespace {

using test_support::dos_text;

// A LUVIC.CFG laid out as the examples are: Sunday on line 3, January on line 11, the no-mail
// text on line 24, the tagline file on line 26.
std::vector<std::string> good_configuration() {
  return {"# names by line position",
          "",
          "  Sunday  ",
          "Monday",
          "Tuesday",
          "Wednesday",
          "Thursday",
          "Friday",
          "Saturday",
          "# months",
          "January",
          "February",
          "March",
          "April",
          "May",
          "June",
          "July",
          "August",
          "September",
          "October",
          "November",
          "December",
          "",
          "nobody, sorry",
          "# taglines",
          "TAGLINES.TXT",
          "notes, never read"};
}

using test_support::message_record;

// Everything a run needs.
void install_set_up(FakeFileSystem& files) {
  files.add_file("LUVIC.CFG", dos_text(good_configuration()));
  files.add_file("TSTHOST.EXE", "");
  files.add_file("TSTHOST.DMS", test_support::message_base({message_record("PN", "DK1AB "),
                                                            message_record("  ", "ALL   "),
                                                            message_record("PN", "OE1KLM")}));
  files.add_file("TAGLINES.TXT", dos_text({"one", "two", "three"}));
  files.add_file("LUVIC.TXT", dos_text({"Today is $d."}));
}

class CheckSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { install_set_up(files); }

  // Returns the exit status: 0 for a clean report, 1 as soon as something is missing, read-only or
  // warned about. The list passed on includes --check itself, so a test with options of its own
  // must name it again.
  int check(std::vector<std::string_view> arguments = {"--check"}) {
    return check_setup(arguments, files);
  }
  const std::string& report() const { return files.standard_output(); }

  FakeFileSystem files;
};

TEST_F(CheckSetupTest, CleanSetUpGivesZeroAndNamesEveryItemWithItsLine) {
  EXPECT_EQ(check(), 0) << report();
  for (const char* expected : {
           "  line   3  Sunday        \"Sunday\"\n",
           "  line   9  Saturday      \"Saturday\"\n",
           "  line  11  January       \"January\"\n",
           "  line  22  December      \"December\"\n",
           "  line  24  no-mail text  \"nobody, sorry\"\n",
           "  line  26  tagline file  \"TAGLINES.TXT\"\n",
           "TSTHOST.EXE    TSTHOST.EXE\n",
           "TSTHOST.DMS    TSTHOST.DMS: 3 messages ($A)\n",
           "personal mail ($P): \"DK1AB  OE1KLM\"\n",
           "tagline file   TAGLINES.TXT: 3 lines\n",
           "template       LUVIC.TXT: can be opened\n",
           "output         TSTLUVIC.TXT: made as a new file, synced",
           "All is in place",
       }) {
    EXPECT_NE(report().find(expected), std::string::npos) << expected << "\nin:\n" << report();
  }
  EXPECT_EQ(report().find("warning"), std::string::npos) << report();
}

// The check runs the template through the run's stage, but what it expands goes nowhere: not over
// an old output, not over a template that is its own output, not into the report.
TEST_F(CheckSetupTest, WritesNoFileAndOpensNothingForWriting) {
  files.add_file("TSTLUVIC.TXT", "old");
  for (const std::vector<std::string_view>& arguments : {std::vector<std::string_view>{"--check"},
                                                         {"--check", "-O:LUVIC.TXT"},
                                                         {"--check", "-O:"}}) {
    std::map<std::string, std::optional<std::string>> before;
    for (const std::string& name : files.names()) before[name] = files.file(name);
    check(arguments);
    std::map<std::string, std::optional<std::string>> after;
    for (const std::string& name : files.names()) after[name] = files.file(name);
    EXPECT_EQ(before, after) << arguments.back();
    for (const std::string& event : files.events()) {
      if (event.rfind("write ", 0) == 0 || event.rfind("rename ", 0) == 0) {
        EXPECT_EQ(event.substr(event.find(' ') + 1), "<stdout>") << event;
      }
    }
  }
  EXPECT_EQ(report().find("Today is"), std::string::npos) << report();
}

// A check reads its files through the run's own stages: it opens what a run opens, in the run's
// order, and nothing else; only the output is left to plan_output, which opens nothing.
struct OpensCase {
  const char* name;
  std::function<void(FakeFileSystem&)> change;
  std::vector<std::string_view> arguments;  // a run's, after "--check"
  std::string output = "TSTLUVIC.TXT";      // as the events name it
};

class CheckOpensTest : public CheckSetupTest, public ::testing::WithParamInterface<OpensCase> {};

// Every open but the output's and standard output's (the report's, for a check).
std::vector<std::string> opens_of(const FakeFileSystem& files, const std::string& output) {
  std::vector<std::string> opens;
  for (const std::string& event : files.events()) {
    if (event.rfind("open ", 0) == 0 && event != "open " + output && event != "open <stdout>") {
      opens.push_back(event);
    }
  }
  return opens;
}

TEST_P(CheckOpensTest, AreTheOpensOfARun) {
  GetParam().change(files);
  std::vector<std::string_view> arguments = {"--check"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  check(arguments);
  FakePlatform run;
  install_set_up(run.files);
  GetParam().change(run.files);
  Platform platform = run.platform();
  EXPECT_EQ(run_program(GetParam().arguments, platform), 0);
  EXPECT_EQ(opens_of(files, GetParam().output), opens_of(run.files, GetParam().output)) << report();
}

const OpensCase kOpensCases[] = {
    {"CleanSetUp", [](FakeFileSystem&) {}, {}},
    {"LineFeedLineEndsInTheConfiguration",
     [](FakeFileSystem& f) {
       std::string text;
       for (const std::string& line : good_configuration()) text += line + "\n";
       f.add_file("LUVIC.CFG", text);
     },
     {}},
    {"Utf8TaglineFile",
     [](FakeFileSystem& f) { f.add_file("TAGLINES.TXT", "one\r\nGr\xC3\xBC\xC3\x9F\x65\r\n"); },
     {}},
    {"EmptyTaglineFile", [](FakeFileSystem& f) { f.add_file("TAGLINES.TXT", ""); }, {}},
    {"NoTaglineFile", [](FakeFileSystem& f) { f.remove("TAGLINES.TXT"); }, {}},
    {"Utf8TemplateWithLineFeeds",
     [](FakeFileSystem& f) { f.add_file("LUVIC.TXT", "M\xC3\xA4rz\nnext\n"); },
     {}},
    {"NoTemplate", [](FakeFileSystem& f) { f.remove("LUVIC.TXT"); }, {}},
    {"ReadOnlyOutput",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", "old");
       f.make_read_only("TSTLUVIC.TXT");
     },
     {}},
    {"NamesOnTheCommandLine",
     [](FakeFileSystem& f) { f.add_file("IN.TXT", dos_text({"$S"})); },
     {"-I:in.txt", "-O:out.txt"},
     "out.txt"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckOpensTest, ::testing::ValuesIn(kOpensCases),
                         test_support::CaseName());

TEST_F(CheckSetupTest, NamesFoundIgnoringCaseSayWhichFileTheyStandFor) {
  // The upper-case file has to go first, or the exact name would still be found and the search
  // ignoring case would not be exercised.
  files.remove("LUVIC.CFG");
  files.add_file("luvic.cfg", dos_text(good_configuration()));
  files.remove("TAGLINES.TXT");
  files.add_file("Taglines.txt", dos_text({"one"}));
  EXPECT_EQ(check(), 0) << report();
  EXPECT_NE(report().find("LUVIC.CFG      LUVIC.CFG (found as luvic.cfg)\n"), std::string::npos)
      << report();
  EXPECT_NE(report().find("TAGLINES.TXT (found as Taglines.txt): 1 line\n"), std::string::npos)
      << report();
}

TEST_F(CheckSetupTest, TemplateAndOutputNamesComeFromTheCommandLineAsInARun) {
  files.add_file("NEWS.TPL", dos_text({"$S"}));
  // Option letter and file name are given in lower case, yet the report shows NEWS.TPL, and
  // without a "found as" note.
  EXPECT_EQ(check({"--check", "-i:news.tpl"}), 0) << report();
  EXPECT_NE(report().find("template       NEWS.TPL: can be opened\n"), std::string::npos);

  files.add_file("TSTLUVIC.TXT", "old");
  // With -O: and no name after it the output is standard output, so the read-only file does not
  // matter and the status stays 0. Without that option the same file gives 1.
  files.make_read_only("TSTLUVIC.TXT");
  EXPECT_EQ(check({"--check", "-O:"}), 0) << report();
  EXPECT_NE(report().find("output         standard output (-O:)\n"), std::string::npos);
}

TEST_F(CheckSetupTest, BothNamesAfterTheCheckCountAsARunTakesThem) {
  files.add_file("A.TXT", dos_text({"$S"}));
  EXPECT_EQ(check({"--check", "-I:A.TXT", "-O:B.TXT"}), 0) << report();
  EXPECT_NE(report().find("template       A.TXT: can be opened\n"), std::string::npos) << report();
  EXPECT_NE(report().find("output         B.TXT: made as a new file"), std::string::npos)
      << report();
}

// One broken set-up per line: what is changed, and a text the report must then hold.
struct BrokenCase {
  const char* name;
  // Applied to the sound set-up after SetUp has run, so it needs to state just the difference.
  std::function<void(FakeFileSystem&)> change;
  // Searched for in the joined report, so it is written with one blank wherever the report may
  // break a line.
  const char* expected;
};

void write_configuration(FakeFileSystem& files, std::vector<std::string> lines) {
  files.add_file("LUVIC.CFG", dos_text(lines));
}

std::vector<std::string> with_line(std::size_t index, std::string line) {
  std::vector<std::string> lines = good_configuration();
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  return lines;
}

std::vector<std::string> without_line(std::size_t index) {
  std::vector<std::string> lines = good_configuration();
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  return lines;
}

std::vector<std::string> with_line_changed(std::size_t index, std::string line) {
  std::vector<std::string> lines = good_configuration();
  lines[index] = std::move(line);
  return lines;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CheckSetupBrokenTest : public CheckSetupTest,
                             public ::testing::WithParamInterface<BrokenCase> {};

// The report with each line end and the indentation after it as one blank: a text found in it
// may have been broken over lines to fit the terminal.
std::string joined(const std::string& report) {
  std::string out;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] != '\n') {
      out += report[i];
      continue;
    }
    // The line end becomes the single blank and the indentation after it is skipped: "warning:\n
    // none" turns into "warning: none". Blanks within a line are kept, so column padding still has
    // to match.
    out += ' ';
    while (i + 1 < report.size() && report[i + 1] == ' ') ++i;
  }
  return out;
}

TEST_P(CheckSetupBrokenTest, GivesOneAndSaysWhatWithinEightyColumns) {
  GetParam().change(files);
  // Warnings and missing files give the same status, so only the text below tells which fault was
  // found. A shifted configuration may bring further warnings, which this test lets pass.
  EXPECT_EQ(check(), 1) << report();
  EXPECT_NE(joined(report()).find(GetParam().expected), std::string::npos)
      << GetParam().expected << "\nin:\n"
      << report();
  EXPECT_EQ(test_support::lines_wider_than(report(), 80), std::vector<std::string>{});
}

const BrokenCase kBrokenCases[] = {
    {"CommentAmongTheWeekdaysBecomesTuesdaysName",
     [](FakeFileSystem& f) { write_configuration(f, with_line(4, "# midweek")); },
     "line 5 starts with \"#\": here that is no comment but Tuesday's name"},
    {"MissingWeekdayLineLeavesSaturdayOnTheEmptyLine",
     [](FakeFileSystem& f) { write_configuration(f, without_line(4)); },
     "line 9 starts with \"#\": here that is no comment but Saturday's name"},
    {"EmptyLineAmongTheMonthsIsNamed",
     [](FakeFileSystem& f) { write_configuration(f, with_line(13, "")); },
     "line 14 is empty, so April has no name"},
    {"BlanksAroundAMonthName",
     [](FakeFileSystem& f) { write_configuration(f, with_line_changed(12, "March ")); },
     "line 13 has blanks at its start or end, which stay in March's name"},
    // Saved as UTF-8 by a Linux editor: "März" would reach the host as "M├ñrz".
    {"Utf8MonthName",
     [](FakeFileSystem& f) { write_configuration(f, with_line_changed(12, "M\xC3\xA4rz")); },
     "LUVIC.CFG line 13 is UTF-8 text: \"M\u00E4rz\" reaches the host as \"M\u251C\u00F1rz\""},
    {"Utf8Tagline",
     [](FakeFileSystem& f) { f.add_file("TAGLINES.TXT", "one\r\nGr\xC3\xBC\xC3\x9F\x65\r\n"); },
     "the tagline file's line 2 is UTF-8 text"},
    {"Utf8Template",
     [](FakeFileSystem& f) { f.add_file("LUVIC.TXT", "Gr\xC3\xBC\xC3\x9F\x65 $d\r\n"); },
     "iconv -f UTF-8 -t CP437 'LUVIC.TXT'"},
    // The line feeds of Linux line ends are shown as their glyphs, never as line ends.
    {"Utf8TemplateWithLineFeeds",
     [](FakeFileSystem& f) { f.add_file("LUVIC.TXT", "M\xC3\xA4rz\nnext\n"); },
     "the template's line 1 is UTF-8 text: \"M\u00E4rz\u25D9next\u25D9\" reaches the host"},
    {"LineFeedLineEndsMakeOneLine",
     [](FakeFileSystem& f) {
       std::string text;
       for (const std::string& line : good_configuration()) text += line + "\n";
       f.add_file("LUVIC.CFG", text);
     },
     "line 1 holds line feeds: LUVIC.CFG's lines must end with CR LF"},
    {"LineFeedsInTheLastLinesOnly",
     [](FakeFileSystem& f) {
       std::vector<std::string> lines = good_configuration();
       lines.resize(22);
       f.add_file("LUVIC.CFG", dos_text(lines) + "\r\nnobody, sorry\n# taglines\nTAGLINES.TXT\n");
     },
     "line 24 holds line feeds"},
    {"TextEndingBeforeTheNoMailText",
     [](FakeFileSystem& f) {
       std::vector<std::string> lines = good_configuration();
       lines.resize(22);
       write_configuration(f, lines);
     },
     "LUVIC.CFG ends before no-mail text: it and every item after it stay empty"},
    {"TextEndingAmongTheMonths",
     [](FakeFileSystem& f) {
       std::vector<std::string> lines = good_configuration();
       lines.resize(15);
       write_configuration(f, lines);
     },
     "LUVIC.CFG ends before June"},
    {"NoConfiguration", [](FakeFileSystem& f) { f.remove("LUVIC.CFG"); },
     "MISSING: not found (No such file or directory): a run ends at once with \"LUVIC.CFG not "
     "found!\""},
    {"NoHostProgram", [](FakeFileSystem& f) { f.remove("TSTHOST.EXE"); },
     "MISSING: not found (No such file or directory): a run ends with \"Requires TSTHOST...\""},
    {"HostProgramIsADirectory",
     [](FakeFileSystem& f) {
       // The file is removed first so that the name stands for a directory alone; it then exists
       // but cannot be opened, which the report words differently from "not found".
       f.remove("TSTHOST.EXE");
       f.add_directory("TSTHOST.EXE");
     },
     "MISSING: cannot be opened (Is a directory): a run ends with \"Requires TSTHOST...\""},
    {"NoMessageBase", [](FakeFileSystem& f) { f.remove("TSTHOST.DMS"); },
     "MISSING: not found (No such file or directory): a run ends with \"TSTHOST.DMS not found!\""},
    {"NoTaglineFile", [](FakeFileSystem& f) { f.remove("TAGLINES.TXT"); },
     "warning: not found (No such file or directory): every run shows \"\u25a0 No TagLiNe "
     "AvailaBle...\""},
    {"TaglineFileWithLineFeedLineEnds",
     [](FakeFileSystem& f) { f.add_file("TAGLINES.TXT", "one\ntwo\nthree\n"); },
     "warning: its lines end with line feeds alone"},
    {"NoTemplate", [](FakeFileSystem& f) { f.remove("LUVIC.TXT"); },
     "MISSING: not found (No such file or directory): a run shows \"NOT found!!!\" and writes no "
     "output"},
    {"ReadOnlyOutput",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", "old");
       f.make_read_only("TSTLUVIC.TXT");
     },
     "read-only: cannot be written (The file is read-only): a run shows \"I/O error!...\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckSetupBrokenTest, ::testing::ValuesIn(kBrokenCases),
                         test_support::CaseName());

// What a run does with the output: the words fit whether there is an old output or none.
struct OutputCase {
  const char* name;
  std::function<void(FakeFileSystem&)> change;
  std::vector<std::string_view> arguments;
  const char* expected;
};

class CheckOutputTest : public CheckSetupTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(CheckOutputTest, SaysWhatARunDoesWithIt) {
  GetParam().change(files);
  check(GetParam().arguments);
  EXPECT_NE(joined(report()).find(GetParam().expected), std::string::npos)
      << GetParam().expected << "\nin:\n"
      << report();
}

const OutputCase kOutputCases[] = {
    {"NoOldOutputIsMadeAnew",
     [](FakeFileSystem&) {},
     {"--check"},
     "TSTLUVIC.TXT: made as a new file, synced before it takes the name"},
    {"OldOutputIsReplacedWhole",
     [](FakeFileSystem& f) { f.add_file("TSTLUVIC.TXT", "old"); },
     {"--check"},
     "TSTLUVIC.TXT: replaced whole by a new file, synced before"},
    {"RefusedOldOutputIsKept",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", "old");
       f.make_read_only("TSTLUVIC.TXT");
     },
     {"--check"},
     "a run shows \"I/O error!...\" and keeps the old output"},
    {"RefusedNewOutputWritesNothing",
     [](FakeFileSystem&) {},
     {"--check", "-O:NODIR\\X.TXT"},
     "cannot be written (No such file or directory): a run shows \"I/O error!...\" and writes "
     "nothing"},
    // A directory in the output's place is no old output.
    {"DirectoryInItsPlaceWritesNothing",
     [](FakeFileSystem& f) { f.add_directory("TSTLUVIC.TXT"); },
     {"--check"},
     "a run shows \"I/O error!...\" and writes nothing"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckOutputTest, ::testing::ValuesIn(kOutputCases),
                         test_support::CaseName());

// The advice to look above the first warning is for a file moved by a line too many or too few,
// not for a name's blanks, its line ends or its code page.
struct ShiftCase {
  const char* name;
  std::vector<std::string> configuration;
  bool advised;
};

class CheckShiftAdviceTest : public CheckSetupTest,
                             public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(CheckShiftAdviceTest, IsGivenOnlyForSignsOfAShiftedFile) {
  write_configuration(files, GetParam().configuration);
  EXPECT_EQ(check(), 1) << report();
  EXPECT_EQ(report().find("Look at the lines above the first warning") != std::string::npos,
            GetParam().advised)
      << report();
}

std::vector<std::string> ending_after(std::size_t lines) {
  std::vector<std::string> kept = good_configuration();
  kept.resize(lines);
  return kept;
}

const ShiftCase kShiftCases[] = {
    {"CommentAmongTheWeekdays", with_line(4, "# midweek"), true},
    {"EmptyLineAmongTheMonths", with_line(13, ""), true},
    {"MissingWeekdayLine", without_line(4), true},
    {"TextEndingAmongTheMonths", ending_after(15), true},
    {"BlanksAroundAMonthName", with_line_changed(12, "March "), false},
    {"Utf8MonthName", with_line_changed(12, "M\xC3\xA4rz"), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckShiftAdviceTest, ::testing::ValuesIn(kShiftCases),
                         test_support::CaseName());

TEST_F(CheckSetupTest, LineFeedLineEndsGetNoShiftAdvice) {
  std::string text;
  for (const std::string& line : good_configuration()) text += line + "\n";
  files.add_file("LUVIC.CFG", text);
  EXPECT_EQ(check(), 1) << report();
  EXPECT_EQ(report().find("Look at the lines above"), std::string::npos) << report();
}

// The lines after the tagline file's name are never read, by a run or by anyone: what they hold
// reaches nobody.
TEST_F(CheckSetupTest, Utf8TextAfterTheLastItemDrawsNoWarning) {
  std::vector<std::string> lines = good_configuration();
  lines.push_back("notes: Gr\xC3\xBC\xC3\x9F\x65");
  write_configuration(files, lines);
  EXPECT_EQ(check(), 0) << report();
  EXPECT_EQ(report().find("UTF-8"), std::string::npos) << report();
}

// Where nothing of a host is found, one line says where a working set-up is; where a host's files
// are, copying the examples in would overwrite them, and no such line comes.
TEST_F(CheckSetupTest, EmptyDirectoryIsPointedAtTheExamples) {
  const std::string line =
      "\nNo set-up here: a working one to start from is in /usr/share/doc/luvic/examples.\n";
  FakeFileSystem empty;
  EXPECT_EQ(check_setup(std::vector<std::string_view>{"--check"}, empty), 1);
  EXPECT_NE(empty.standard_output().find(line), std::string::npos) << empty.standard_output();
  EXPECT_EQ(test_support::lines_wider_than(empty.standard_output(), 80),
            std::vector<std::string>{});
  for (const char* name : {"LUVIC.CFG", "TSTHOST.EXE", "TSTHOST.DMS"}) {
    FakeFileSystem host;
    host.add_file(name, files.file(name).value());
    EXPECT_EQ(check_setup(std::vector<std::string_view>{"--check"}, host), 1);
    EXPECT_EQ(host.standard_output().find("No set-up here"), std::string::npos)
        << name << ":\n"
        << host.standard_output();
  }
}

// A read-only output is there, just not writable: the report says so, not that it is missing.
TEST_F(CheckSetupTest, ReadOnlyOutputIsCalledReadOnly) {
  files.add_file("TSTLUVIC.TXT", "old");
  files.make_read_only("TSTLUVIC.TXT");
  EXPECT_EQ(check(), 1) << report();
  EXPECT_EQ(report().find("MISSING"), std::string::npos) << report();
  // This searches the raw report, not the joined one, so the line break and the indentation of
  // four blanks are part of what is checked.
  EXPECT_NE(report().find("output         TSTLUVIC.TXT\n    read-only: "), std::string::npos)
      << report();
  EXPECT_NE(report().find("\n0 missing, 1 read-only, 0 warning(s).\n"), std::string::npos)
      << report();
}

TEST_F(CheckSetupTest, CleanReportFitsEightyColumns) {
  EXPECT_EQ(check(), 0) << report();
  EXPECT_EQ(test_support::lines_wider_than(report(), 80), std::vector<std::string>{});
}

TEST_F(CheckSetupTest, MissingConfigurationStillReportsTheOtherFiles) {
  files.remove("LUVIC.CFG");
  EXPECT_EQ(check(), 1);
  EXPECT_NE(report().find("TSTHOST.DMS    TSTHOST.DMS: 3 messages"), std::string::npos) << report();
  // The tagline file's name comes from the configuration, so without it the report shows "(none)"
  // although TAGLINES.TXT is still there.
  EXPECT_NE(report().find("tagline file   (none)\n    warning: none named"), std::string::npos)
      << report();
}

}  // namespace
}  // namespace luvic
