// luvic.exe under Wine, with no console: every ending, DOS names, and how the output is put in
// place.
#include "end_to_end/windows/wine_run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/program_texts.hpp"
#include "support/case_name.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

using Setup = std::function<void(const ScratchDirectory&)>;

// Every entry under the run directory: a file with its bytes, a directory as "name/" with none.
Files tree(const ScratchDirectory& dir) {
  Files entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
    // Lexically: a link is listed under its own name, not the one it leads to.
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    if (entry.is_directory()) {
      entries[name + "/"] = "";
    } else {
      entries[name] = dir.read(name);
    }
  }
  return entries;
}

// Entry by entry, so that a failure names the file changed, made or left behind (a temporary).
void expect_tree(const ScratchDirectory& dir, const Files& expected) {
  const Files actual = tree(dir);
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << name << " is missing";
    } else {
      EXPECT_EQ(found->second, bytes) << name;
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name))
      ADD_FAILURE() << name << " was made (" << bytes.size() << " bytes)";
  }
}

Setup removes(std::string name) {
  return [name](const ScratchDirectory& dir) { dir.remove(name); };
}

Setup makes_directory(std::string name) {
  return [name](const ScratchDirectory& dir) {
    dir.remove(name);
    fs::create_directory(dir / name);
  };
}

Setup writes(std::string name, std::string bytes) {
  return [name, bytes](const ScratchDirectory& dir) { dir.write(name, bytes); };
}

// Moves a file of the prepared directory to a new name, making its directory first.
Setup renames(std::string from, std::string to) {
  return [from, to](const ScratchDirectory& dir) {
    fs::create_directories((dir / to).parent_path());
    fs::rename(dir / from, dir / to);
  };
}

Setup each(std::vector<Setup> steps) {
  return [steps](const ScratchDirectory& dir) {
    for (const Setup& step : steps) step(dir);
  };
}

bool writable(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
}

// The DOS read-only attribute as Windows programs set it; Wine keeps it as the lack of write bits.
Setup read_only(std::string name) {
  return [name](const ScratchDirectory& dir) {
    ProcessResult attrib = run_wine(dir, {"cmd", "/c", "attrib", "+r", name});
    EXPECT_EQ(attrib.exit_status, 0) << attrib.err;
    EXPECT_FALSE(writable(dir / name)) << "attrib +r left " << name << " writable";
  };
}

// The DOS attributes `attrib` shows for `name` (the letters before its path).
std::string attributes_of(const ScratchDirectory& dir, const std::string& name) {
  ProcessResult attrib = run_wine(dir, {"cmd", "/c", "attrib", name});
  EXPECT_EQ(attrib.exit_status, 0) << attrib.err;
  std::string letters = attrib.out.substr(0, attrib.out.find("Z:"));
  std::erase(letters, ' ');
  return letters;
}

// The system and hidden attributes as Windows programs set them; Wine keeps the first.
Setup hidden_and_system(std::string name) {
  return [name](const ScratchDirectory& dir) {
    ProcessResult attrib = run_wine(dir, {"cmd", "/c", "attrib", "+h", "+s", name});
    EXPECT_EQ(attrib.exit_status, 0) << attrib.err;
    EXPECT_NE(attributes_of(dir, name).find('S'), std::string::npos) << "attrib +s did not hold";
  };
}

// `name` made a link to `target`, a file or folder elsewhere (what Windows' mklink makes is a
// link Wine keeps as such), with what `name` held.
Setup linked(std::string name, std::string target) {
  return [name, target](const ScratchDirectory& dir) {
    fs::create_directories((dir / target).parent_path());
    if (fs::exists(dir / name)) fs::rename(dir / name, dir / target);
    fs::create_directory_symlink(fs::relative(dir / target, (dir / name).parent_path()),
                                 dir / name);
  };
}

// A template larger than any one buffer, and its expansion: a file emptied early would lose lines.
std::string many_lines(std::string_view end) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "Line " + std::to_string(i) + " of " + std::string(end);
  return lines;
}

// Line ends and bytes a text-mode stream would change: CR alone, LF alone, a byte 26, box drawing.
constexpr std::string_view kRawTemplate =
    "CR alone $A\rLF alone\nstill one line\r\n\xC9\xCD\xBB $P\r\nno line end\x1Anever read\r\n";
constexpr std::string_view kRawExpanded =
    "CR alone 8\r\nLF alone\nstill one line\r\n\xC9\xCD\xBB DK1AB  PA3XYZ OE1KLM\r\nno line "
    "end\r\n";

const std::string kNoConfig = early_end_lines("  LUVIC.CFG not found!");
const std::string kNoHost = early_end_lines("  Requires TSTHOST...");
const std::string kNoMessageBase = "  TSTHOST.DMS not found!\n\n";
const std::string kNoTemplate = "Inputfile  : LUVIC.TXT NOT found!!!\n";
const std::string kUsage(kUsageLines);
const Setup kNothing = [](const ScratchDirectory&) {};
// The old output replaced by the new text (or made, when there was none).
const Files kNewOutput = {{"TSTLUVIC.TXT", std::string(kExpanded)}};

struct WineCase {
  const char* name;
  Setup setup;  // on the examples with kTemplate as LUVIC.TXT and kPrevious as TSTLUVIC.TXT
  std::vector<std::string> arguments;
  std::string expected_err;  // the lines of the ending, as on Linux (in UTF-8, with LF)
  // The file the reason line after them is about, from the run directory or with its drive;
  // none: no reason line.
  const char* reason_about = nullptr;
  // Every file the run creates or changes, with its bytes; all else stays as it was.
  Files written{};
  std::string expected_out{};
  std::optional<std::string> input{};
  // What else must hold afterwards.
  std::function<void(const ScratchDirectory&)> also{};
};

void PrintTo(const WineCase& c, std::ostream* os) { *os << c.name; }

const WineCase kCases[] = {
    // Every ending of the run.
    {"NormalRunReplacesTheOldOutputWhole", kNothing, {}, "", nullptr, kNewOutput},
    {"NormalRunCreatesTheOutput", removes("TSTLUVIC.TXT"), {}, "", nullptr, kNewOutput},
    {"ConfigMissing", removes("LUVIC.CFG"), {}, kNoConfig, "LUVIC.CFG"},
    {"ConfigMissingBeforeUsage", removes("LUVIC.CFG"), {"?"}, kNoConfig, "LUVIC.CFG"},
    {"ConfigIsADirectory", makes_directory("LUVIC.CFG"), {}, kNoConfig, "LUVIC.CFG"},
    {"HostMissing", removes("TSTHOST.EXE"), {}, kNoHost, "TSTHOST.EXE"},
    {"HostMissingBeforeUsage", removes("TSTHOST.EXE"), {"?"}, kNoHost, "TSTHOST.EXE"},
    {"UsageLoneQuestionMark", kNothing, {"?"}, kUsage},
    {"UsageSlashQuestionMark", kNothing, {"/?"}, kUsage},
    {"UsageNotAskedInSecondArgument", kNothing, {"-i:LUVIC.TXT", "?"}, "", nullptr, kNewOutput},
    {"MessageBaseMissing", removes("TSTHOST.DMS"), {}, kNoMessageBase, "TSTHOST.DMS"},
    {"MessageBaseIsADirectory", makes_directory("TSTHOST.DMS"), {}, kNoMessageBase, "TSTHOST.DMS"},
    {"TemplateMissing", removes("LUVIC.TXT"), {}, kNoTemplate, "LUVIC.TXT"},
    {"TemplateMissingShownWithoutDirectories",
     kNothing,
     {"-i:C:\\TEXT\\NEWS.TXT"},
     "Inputfile  : NEWS.TXT NOT found!!!\n",
     "C:\\TEXT\\NEWS.TXT"},
    {"TemplateIsADirectory", makes_directory("LUVIC.TXT"), {}, kNoTemplate, "LUVIC.TXT"},
    {"OutputInMissingDirectory", kNothing, {"-o:NODIR\\OUT.TXT"}, kIoErrorLines, "NODIR\\OUT.TXT"},
    {"OutputIsADirectory", makes_directory("TSTLUVIC.TXT"), {}, kIoErrorLines, "TSTLUVIC.TXT"},
    {"ReadOnlyOutputIsKept",
     read_only("TSTLUVIC.TXT"),
     {},
     kIoErrorLines,
     "TSTLUVIC.TXT",
     {},
     "",
     {},
     [](const ScratchDirectory& dir) { EXPECT_FALSE(writable(dir / "TSTLUVIC.TXT")); }},
    // Names as DOS takes them: any case, backslashes, and "/" too.
    {"FixedNamesFoundInAnyCase",
     each({renames("LUVIC.CFG", "luvic.cfg"), renames("TSTHOST.EXE", "tsthost.exe"),
           renames("TSTHOST.DMS", "TstHost.Dms")}),
     {},
     "",
     nullptr,
     kNewOutput},
    {"LowerCaseTemplateNameFindsItsFile",
     renames("LUVIC.TXT", "news.txt"),
     {"-i:news.txt"},
     "",
     nullptr,
     kNewOutput},
    {"ExistingOutputInOtherCaseIsReplacedUnderItsName",
     renames("TSTLUVIC.TXT", "tstluvic.txt"),
     {},
     "",
     nullptr,
     {{"tstluvic.txt", std::string(kExpanded)}}},
    {"BackslashSeparatesDirectories",
     renames("LUVIC.TXT", "tpl/Luvic.Txt"),
     {"-i:TPL\\LUVIC.TXT"},
     "",
     nullptr,
     kNewOutput},
    {"SlashSeparatesDirectoriesToo",
     renames("LUVIC.TXT", "tpl/Luvic.Txt"),
     {"-i:tpl/luvic.txt"},
     "",
     nullptr,
     kNewOutput},
    {"NewOutputInSubdirectory",
     makes_directory("sub"),
     {"-o:sub\\out.txt"},
     "",
     nullptr,
     {{"sub/OUT.TXT", std::string(kExpanded)}}},
    // A letter above 127 of code page 437 (a umlaut, typed as UTF-8 here) stays lower case.
    {"AccentedNameKeepsItsLetter",
     kNothing,
     {"-o:m\xC3\xA4rz.txt"},
     "",
     nullptr,
     {{"M\xC3\xA4RZ.TXT", std::string(kExpanded)}}},
    {"AccentedNameShownWhenMissing",
     kNothing,
     {"-i:m\xC3\xA4rz.txt"},
     "Inputfile  : M\xC3\xA4RZ.TXT NOT found!!!\n",
     "M\xC3\xA4RZ.TXT"},
    // A character code page 437 lacks (here Ł, €, Ж typed as UTF-8) makes a name no file can have:
    // never a "?" (the usage marker, a wildcard) or a look-alike. The reason line names it as
    // typed, which code page 437 in a pipe shows with its "?" (a console shows it whole).
    {"NameWithoutCodePageCharacterInTheFirstArgumentIsNoUsage",
     kNothing,
     {"-o:\xE2\x82\xAC.txt"},
     kIoErrorLines,
     "\u2192.TXT"},
    {"NameWithoutCodePageCharacterIsTheIoError",
     kNothing,
     {"-i:LUVIC.TXT", "-o:\xD0\x96.txt"},
     kIoErrorLines,
     "\u2192.TXT"},
    {"TemplateWithoutCodePageCharacterIsNotFound",
     writes("?.TXT", "any\r\n"),
     {"-i:\xC5\x81.txt"},
     "Inputfile  : \u2192.TXT NOT found!!!\n",
     "\u2192.TXT"},
    // A ":" past the drive letter would name an NTFS stream: an invalid name, whatever Wine makes
    // of it. The drive letter's own colon stays.
    {"ColonPastTheDriveInTheOutputIsTheIoError",
     kNothing,
     {"-o:OUT.TXT:STREAM"},
     kIoErrorLines,
     "OUT.TXT:STREAM"},
    {"ColonPastTheDriveInTheTemplateIsNotFound",
     kNothing,
     {"-i:LUVIC.TXT:X"},
     "Inputfile  : LUVIC.TXT:X NOT found!!!\n",
     "LUVIC.TXT:X"},
    {"DriveLetterBeforeARelativeName", kNothing, {"-i:z:luvic.txt"}, "", nullptr, kNewOutput},
    {"BothOptionsInEitherOrder",
     renames("LUVIC.TXT", "A.TXT"),
     {"-o:b.txt", "-i:a.txt"},
     "",
     nullptr,
     {{"B.TXT", std::string(kExpanded)}}},
    // How the output is put in place, and what the template may be.
    {"TemplateThatIsItsOwnOutputIsReadWhole",
     writes("SAME.TXT", many_lines("$A\r\n")),
     {"-i:SAME.TXT", "-o:same.txt"},
     "",
     nullptr,
     {{"SAME.TXT", many_lines("8\r\n")}}},
    {"TemplateBytesPassUntranslated",
     writes("LUVIC.TXT", std::string(kRawTemplate)),
     {},
     "",
     nullptr,
     {{"TSTLUVIC.TXT", std::string(kRawExpanded)}}},
    // The old output's attributes stay with its name.
    {"SystemAndHiddenAttributesAreKept",
     hidden_and_system("TSTLUVIC.TXT"),
     {},
     "",
     nullptr,
     kNewOutput,
     "",
     {},
     [](const ScratchDirectory& dir) {
       EXPECT_NE(attributes_of(dir, "TSTLUVIC.TXT").find('S'), std::string::npos);
     }},
    // A link (or junction) is followed: the file it leads to is replaced in its own folder, and
    // the link stays.
    {"OutputThatIsALinkReplacesTheFileItLeadsTo",
     linked("TSTLUVIC.TXT", "REAL/NEWS.TXT"),
     {},
     "",
     nullptr,
     {{"REAL/NEWS.TXT", std::string(kExpanded)}, {"TSTLUVIC.TXT", std::string(kExpanded)}},
     "",
     {},
     [](const ScratchDirectory& dir) { EXPECT_TRUE(fs::is_symlink(dir / "TSTLUVIC.TXT")); }},
    {"OutputInALinkedFolderIsMadeInTheFolderItLeadsTo",
     each({makes_directory("sub"), linked("JUNC", "sub")}),
     {"-o:JUNC\\OUT.TXT"},
     "",
     nullptr,
     {{"sub/OUT.TXT", std::string(kExpanded)}}},
    {"StandardOutputTakesTheOutput", kNothing, {"-o:"}, "", nullptr, {}, std::string(kExpanded)},
    {"StandardInputGivesTheTemplate",
     kNothing,
     {"-i:", "-o:"},
     "",
     nullptr,
     {},
     std::string(kRawExpanded),
     std::string(kRawTemplate)},
    {"NulDeviceTakesTheOutput", kNothing, {"-o:NUL"}, ""},
    {"NulDeviceInLowerCase", kNothing, {"-o:nul"}, ""},
};

class WineRun : public testing::TestWithParam<WineCase> {
 protected:
  void SetUp() override {
    if (!windows_program()) GTEST_SKIP() << "LUVIC_TEST_WINDOWS_PROGRAM does not name luvic.exe";
  }
};

// Upper case for ASCII letters only: the case Windows ignores in a name.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// After the lines of an ending, the reason: "luvic: NAME: WHY", NAME as Windows names the file in
// any case (Wine shows the run directory as drive Z:), WHY the system's own text, which Wine words
// its own way.
void expect_reason_about(const ScratchDirectory& dir, std::string_view rest,
                         std::string_view file) {
  std::string name(file);
  if (!(name.size() > 1 && name[1] == ':')) name = "Z:" + (dir / name).string();
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::string start = "luvic: " + name + ": ";
  EXPECT_TRUE(upper(std::string(rest)).starts_with(upper(start)) &&
              rest.size() > start.size() + 2 && rest.ends_with("\r\n") &&
              std::count(rest.begin(), rest.end(), '\n') == 1)
      << "no line \"" << start << "...\" after the ending's lines:\n"
      << rest;
}

TEST_P(WineRun, EndsWithItsPlainLinesAndItsFiles) {
  const WineCase& c = GetParam();
  ScratchDirectory dir = prepared();
  c.setup(dir);
  Files expected = tree(dir);
  for (const auto& [name, bytes] : c.written) expected[name] = bytes;

  ProcessResult run = run_windows_luvic(dir, {.arguments = c.arguments, .input = c.input});

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(run.timed_out);
  const std::string& err = run.err;
  const std::string expected_err = windows_text(c.expected_err);
  EXPECT_EQ(err.substr(0, expected_err.size()), expected_err) << err;
  const std::string rest = err.size() > expected_err.size() ? err.substr(expected_err.size()) : "";
  if (c.reason_about) {
    expect_reason_about(dir, rest, windows_text(c.reason_about));
  } else {
    EXPECT_EQ(rest, "");
  }
  EXPECT_EQ(run.out, c.expected_out);
  expect_tree(dir, expected);
  if (c.also) c.also(dir);
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineRun, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
