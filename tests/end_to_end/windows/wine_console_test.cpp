// luvic.exe's text for people under Wine: in a console (Wine makes one on a tmux pane) as the
// console's characters, and into a file or pipe in the console's code page with CR LF; a console
// larger than the picture blanked beside and below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/tmux_pane.hpp"
#include "end_to_end/windows/wine_run.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// German names with letters above 127 of code page 437: "M\x84rz", "pers\x94nlich".
ScratchDirectory german_setup() {
  ScratchDirectory dir = prepared();
  Configuration german = Configuration::german();
  german.no_mail = "keine pers\x94nliche Post";
  dir.write("LUVIC.CFG", german.text());
  return dir;
}

// Every row of the pane as one UTF-8 line.
std::string pane_text(const Pane& pane) {
  std::string text;
  for (std::size_t row = 0; row < pane.rows.size(); ++row) {
    text += pane.text(static_cast<int>(row), 0, static_cast<int>(pane.rows[row].size())) + "\n";
  }
  return text;
}

class WineConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!windows_program()) GTEST_SKIP() << "LUVIC_TEST_WINDOWS_PROGRAM does not name luvic.exe";
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }

  // The pane after `command` has run in `dir` on a console of `size`.
  Pane console_after(const ScratchDirectory& dir, const std::vector<std::string>& command,
                     PaneSize size = {120, 30}) {
    TmuxSession session(dir, TmuxSession::Command{command}, "xterm", wine_settings(), size);
    EXPECT_TRUE(session.wait_until_ended(30s)) << "luvic.exe did not end";
    return session.capture();
  }
};

struct TextCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> shown;  // lines of text the console shows, as UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTextCases[] = {
    // Names from LUVIC.CFG in code page 437 reach the console as their letters.
    {"CheckShowsCodePageLetters",
     {"--check"},
     {"\"M\u00E4rz\"", "\"keine pers\u00F6nliche Post\""}},
    // A name with a character code page 437 lacks is named as typed in the reason line.
    {"NameWithoutCodePageCharacterShownAsTyped",
     {"-i:\u0141\u00F3D\u017A.TXT"},
     {"\u0141\u00F3D\u017A.TXT: "}},
    // The help names the manual that comes with luvic.exe, and "?" as cmd takes it.
    {"HelpSpeaksOfWindows",
     {"--help"},
     {"See luvic.txt beside luvic.exe.", "  ?            show the usage screen"}},
};

class WineConsoleText : public WineConsole, public testing::WithParamInterface<TextCase> {};

TEST_P(WineConsoleText, ShowsTheTextAsCharacters) {
  ScratchDirectory dir = german_setup();
  const std::string shown =
      pane_text(console_after(dir, windows_luvic_command(GetParam().arguments)));
  for (const std::string& line : GetParam().shown) {
    EXPECT_NE(shown.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << shown;
  }
  EXPECT_EQ(shown.find("luvic(1)"), std::string::npos) << shown;
  // UTF-8 bytes taken for code page 437 characters: what a console shows for "\u00E4" and
  // "\u00F6" so.
  EXPECT_EQ(shown.find("\u251C\u00F1"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\u251C\u2562"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineConsoleText, testing::ValuesIn(kTextCases),
                         test_support::CaseName());

// Into a file or pipe the same text goes as `type` shows it: code page 437, CR LF.
TEST_F(WineConsole, TextIntoAPipeIsInTheCodePageWithCrLf) {
  ScratchDirectory dir = german_setup();
  ProcessResult check = run_windows_luvic(dir, {.arguments = {"--check"}});
  EXPECT_NE(check.out.find("\"M\x84rz\"\r\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("\"keine pers\x94nliche Post\"\r\n"), std::string::npos) << check.out;
  ProcessResult help = run_windows_luvic(dir, {.arguments = {"--help"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.ends_with("See luvic.txt beside luvic.exe.\r\n")) << help.out;
  for (const std::string& text : {check.out, help.out}) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line without CR:\n" << text.substr(0, at);
    }
  }
}

// The console's old text (typed into it by cmd first) goes from beside and below the picture.
TEST_F(WineConsole, LargerConsoleKeepsNoOldTextBesideOrBelowThePicture) {
  ScratchDirectory dir = prepared();
  std::string fill;
  for (int row = 0; row < 30; ++row) fill += std::string(119, '~') + "\r\n";
  dir.write("FILL.TXT", fill);
  fs::copy_file(*windows_program(), dir / "LUVIC.EXE");
  const Pane pane = console_after(
      dir, {windows_luvic_command({}).front(), "cmd", "/c", "type FILL.TXT & LUVIC.EXE"});
  const std::string shown = pane_text(pane);
  EXPECT_EQ(shown.find('~'), std::string::npos) << "old text left:\n" << shown;
  EXPECT_NE(shown.find("LUVIC Info"), std::string::npos) << shown;
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
}

}  // namespace
}  // namespace luvic::e2e
