// luvic.exe under Wine run by an ordinary user: what the system refuses it, and what it allows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/program_texts.hpp"
#include "end_to_end/windows/wine_run.hpp"
#include "support/case_name.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct OtherUserCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> setup;  // on prepared(), as root
  std::string expected_err;                            // the ending's lines, then a reason line
  std::string_view expected_output;                    // TSTLUVIC.TXT afterwards
};

void PrintTo(const OtherUserCase& c, std::ostream* os) { *os << c.name; }

void unreadable(const ScratchDirectory& dir, const char* name) {
  chmod(dir.path().c_str(), 0777);
  chmod((dir / name).c_str(), 0);
}

const OtherUserCase kCases[] = {
    // A folder that takes no new file from the user still gets a file the user may write updated.
    {"FolderWithoutRoomForANewFileIsWrittenInPlace",
     [](const ScratchDirectory& dir) {
       chmod(dir.path().c_str(), 0755);
       ASSERT_EQ(chown((dir / "TSTLUVIC.TXT").c_str(), kNobody, kNobody), 0);
     },
     "", kExpanded},
    // The folder would let the user replace the file, but the file is not the user's to write.
    {"FileTheUserMayNotWriteIsNotReplaced",
     [](const ScratchDirectory& dir) { chmod(dir.path().c_str(), 0777); }, kIoErrorLines,
     kPrevious},
    // A shared sticky folder lets the user make a stage but not rename another's file: each
    // failed replace leaves nothing behind (Wine's ReplaceFileW makes an rfXXXX.tmp first).
    {"OthersFileInAStickyFolderIsNotReplacedAndNothingIsLeft",
     [](const ScratchDirectory& dir) {
       chmod(dir.path().c_str(), 01777);
       chmod((dir / "TSTLUVIC.TXT").c_str(), 0666);
     },
     kIoErrorLines, kPrevious},
    // Refused by the system counts as missing.
    {"UnreadableConfigEndsAsMissing",
     [](const ScratchDirectory& dir) { unreadable(dir, "LUVIC.CFG"); },
     early_end_lines("  LUVIC.CFG not found!"), kPrevious},
    {"UnreadableTemplateEndsAsMissing",
     [](const ScratchDirectory& dir) { unreadable(dir, "LUVIC.TXT"); },
     "Inputfile  : LUVIC.TXT NOT found!!!\n", kPrevious},
};

class WineOtherUser : public testing::TestWithParam<OtherUserCase> {};

TEST_P(WineOtherUser, EndsAsTheSystemAllows) {
  if (!windows_program()) GTEST_SKIP() << "LUVIC_TEST_WINDOWS_PROGRAM does not name luvic.exe";
  if (geteuid() != 0) GTEST_SKIP() << "only root can run luvic.exe as another user";
  const OtherUserCase& c = GetParam();
  ScratchDirectory dir = prepared();
  c.setup(dir);

  ProcessResult run = run_windows_luvic(dir, {.user = kNobody});

  EXPECT_EQ(run.exit_status, 0);
  const std::string& err = run.err;
  const std::string expected_err = windows_text(c.expected_err);
  EXPECT_EQ(err.substr(0, expected_err.size()), expected_err) << err;
  // One reason line follows an ending's lines, none a normal run.
  EXPECT_EQ(err.size() > expected_err.size(), !expected_err.empty()) << err;
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), c.expected_output);
  std::vector<std::string> names = dir.names();
  EXPECT_EQ(names, (std::vector<std::string>{"LUVIC.CFG", "LUVIC.TXT", "TAGLINES.TXT",
                                             "TSTHOST.DMS", "TSTHOST.EXE", "TSTLUVIC.TXT"}))
      << "a file made or left behind";
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineOtherUser, testing::ValuesIn(kCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
