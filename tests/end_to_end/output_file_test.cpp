// The output file is replaced whole or not at all, and names are found the DOS way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/program_texts.hpp"
#include "support/case_name.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

// The names of temporary files a replacement may have left behind.
std::vector<std::string> leftovers(const ScratchDirectory& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.names()) {
    // The mark may stand anywhere in the name, so the check does not depend on which output file
    // the temporary one was made for.
    if (name.find(".luvic-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640 gives
// 0640. A failed stat leaves st zeroed and so gives 0. Links are followed.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(OutputFailure, FullDeviceGivesTheIoError) {
  ScratchDirectory dir = prepared();
  // Every write to /dev/full fails with ENOSPC. The exit status is 0 even so; here and in the
  // tests below, the failure shows in the error line alone.
  ProcessResult run = run_luvic(dir, {.arguments = {"-o:/dev/full"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "/dev/full", "No space left on device"));
  EXPECT_EQ(run.out, "");
}

TEST(OutputFailure, WriteErrorKeepsThePreviousOutputAndLeavesNoTemporaryFile) {
  ScratchDirectory dir = prepared();
  std::string big;
  // Each line has 48 bytes, so the template comes to 240000 bytes and its expansion is far beyond
  // the 4096 allowed below. The write fails partway, when a file written in place would already
  // have lost its old text.
  for (int i = 0; i < 5000; ++i) big += "A line of the template that is long enough, $A\r\n";
  dir.write("LUVIC.TXT", big);
  ProcessResult run = run_luvic(dir, {.file_size_limit = 4096});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "TSTLUVIC.TXT", "File too large"));
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// Reading a process's own memory from offset 0 fails with EIO: a template that opens but cannot be
// read.
TEST(OutputFailure, TemplateReadErrorKeepsThePreviousOutput) {
  ScratchDirectory dir = prepared();
  ProcessResult run = run_luvic(dir, {.arguments = {"-i:/proc/self/mem"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "/proc/self/mem", "Input/output error"));
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

TEST(OutputFailure, ReadOnlyOutputIsNotReplacedEvenForRoot) {
  // Root passes the kernel's permission checks whatever the mode, so the refusal must come from
  // luvic looking at the mode bits itself. The three modes are readable by all, by the owner and
  // by nobody.
  for (mode_t mode : {0444, 0400, 0}) {
    ScratchDirectory dir = prepared();
    chmod((dir / "TSTLUVIC.TXT").c_str(), mode);
    ProcessResult run = run_luvic(dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, io_error(dir, "TSTLUVIC.TXT", "The file is read-only"))
        << "mode " << std::oct << mode;
    // The mode is compared before the chmod below changes it.
    EXPECT_EQ(mode_of(dir / "TSTLUVIC.TXT"), mode);
    chmod((dir / "TSTLUVIC.TXT").c_str(), 0600);  // so that a test not run as root can read it
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious) << "mode " << std::oct << mode;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

TEST(OutputReplaced, KeepsThePermissionsOfTheReplacedFile) {
  // A typical umask of 022 would turn a new file's 0666 into 0644, so keeping these modes takes
  // more than creating the file with them.
  for (mode_t mode : {0600, 0640, 0604, 0666}) {
    ScratchDirectory dir = prepared();
    chmod((dir / "TSTLUVIC.TXT").c_str(), mode);
    ProcessResult run = run_luvic(dir);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
    EXPECT_EQ(mode_of(dir / "TSTLUVIC.TXT"), mode) << "mode " << std::oct << mode;
  }
}

TEST(OutputReplaced, KeepsTheOwnerOfTheReplacedFileForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  ScratchDirectory dir = prepared();
  // User and group numbers differ, so that a mix-up of the two would show. This is an ASSERT
  // because the rest means nothing if the owner was not changed.
  ASSERT_EQ(chown((dir / "TSTLUVIC.TXT").c_str(), 4321, 4322), 0);
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.err, "");
  struct stat st {};
  stat((dir / "TSTLUVIC.TXT").c_str(), &st);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
}

TEST(OutputReplaced, SymbolicLinkIsFollowedAndKept) {
  ScratchDirectory dir = prepared();
  dir.remove("TSTLUVIC.TXT");
  fs::create_directory(dir / "real");
  dir.write("real/target.txt", kPrevious);
  // The link's text is relative to the directory that holds the link. Renaming a new file over
  // TSTLUVIC.TXT would destroy the link, so the replacement has to happen at real/target.txt.
  fs::create_symlink("real/target.txt", dir / "TSTLUVIC.TXT");
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.err, "");
  // Three things are checked: the name is still a link, its text is unchanged, and the new output
  // arrived in the target.
  EXPECT_TRUE(fs::is_symlink(dir / "TSTLUVIC.TXT"));
  EXPECT_EQ(fs::read_symlink(dir / "TSTLUVIC.TXT"), "real/target.txt");
  EXPECT_EQ(dir.read("real/target.txt"), kExpanded);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

TEST(OutputReplaced, DanglingSymbolicLinkCreatesItsTarget) {
  ScratchDirectory dir = prepared();
  dir.remove("TSTLUVIC.TXT");
  // made.txt does not exist yet, so opening the link's target for reading fails; the run must
  // create it and leave the link in place.
  fs::create_symlink("made.txt", dir / "TSTLUVIC.TXT");
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_symlink(dir / "TSTLUVIC.TXT"));
  EXPECT_EQ(dir.read("made.txt"), kExpanded);
}

TEST(OutputReplaced, TemplateThatIsItsOwnOutputIsReadWhole) {
  ScratchDirectory dir = prepared();
  // Larger than any one buffer, so a file emptied early would lose lines.
  std::string lines;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    lines += "Line " + std::to_string(i) + " of $A\r\n";
    expected += "Line " + std::to_string(i) + " of 8\r\n";
  }
  dir.write("SAME.TXT", lines);
  ProcessResult run = run_luvic(dir, {.arguments = {"-i:SAME.TXT", "-o:SAME.TXT"}});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("SAME.TXT"), expected);
  // With -o naming another file, the default output must stay untouched.
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
}

// Runs racing for one output file each replace it whole: it ends as one run's text, never a mix.
TEST(OutputReplaced, ConcurrentRunsLeaveOneWholeOutput) {
  ScratchDirectory dir = prepared();
  constexpr int kRuns = 6;
  std::vector<std::string> expected;
  for (int k = 0; k < kRuns; ++k) {
    // Every line names its run, so text from two runs in one file matches none of the expected
    // results.
    std::string lines;
    std::string result;
    for (int i = 0; i < 20000; ++i) {
      lines += "Run " + std::to_string(k) + " line " + std::to_string(i) + " $A\r\n";
      result += "Run " + std::to_string(k) + " line " + std::to_string(i) + " 8\r\n";
    }
    dir.write("T" + std::to_string(k) + ".TXT", lines);
    expected.push_back(result);
  }
  // Sized before the threads start: each writes only its own element, so no lock is needed and
  // nothing is moved. k is captured by value because the loop goes on changing it.
  std::vector<ProcessResult> runs(kRuns);
  std::vector<std::thread> threads;
  for (int k = 0; k < kRuns; ++k) {
    threads.emplace_back(
        [&, k] { runs[k] = run_luvic(dir, {.arguments = {"-i:T" + std::to_string(k) + ".TXT"}}); });
  }
  // All runs must have ended before their results and the file are read.
  for (std::thread& t : threads) t.join();
  // A run whose output is then replaced by another's has still succeeded and must report no error.
  for (const ProcessResult& run : runs) EXPECT_EQ(run.err, "");
  const std::string written = dir.read("TSTLUVIC.TXT");
  // Which run comes last is left to chance, so any one of the six texts is accepted, provided it
  // is complete.
  EXPECT_NE(std::find(expected.begin(), expected.end(), written), expected.end())
      << "the output is no single run's text (" << written.size() << " bytes)";
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// A device is written, never replaced: root renaming a file over /dev/null would break the system.
TEST(OutputReplaced, SpecialFileIsWrittenDirectly) {
  ScratchDirectory dir = prepared();
  ProcessResult run = run_luvic(dir, {.arguments = {"-o:/dev/null"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The usual number of the unprivileged user nobody on Linux. The run takes it as its group too and
// drops all other groups.
constexpr uid_t kNobody = 65534;

// A user for whom the directory takes no new file still gets a file it may write updated.
TEST(OutputForAnotherUser, DirectoryWithoutRoomForANewFileIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run luvic as another user";
  ScratchDirectory dir = prepared();
  // Others may enter and list the directory but not create a file in it, so no temporary file can
  // be made there. The output itself is handed to the user on the next line, which leaves writing
  // in place as the way to update it.
  chmod(dir.path().c_str(), 0755);
  ASSERT_EQ(chown((dir / "TSTLUVIC.TXT").c_str(), kNobody, kNobody), 0);
  ProcessResult run = run_luvic(dir, {.user = kNobody});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// The directory would let the user replace the file, but the file is not the user's to write.
TEST(OutputForAnotherUser, FileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run luvic as another user";
  ScratchDirectory dir = prepared();
  // Anyone may now create and rename files here, so a rename over the output would succeed. The
  // file keeps the owner and mode that prepared() gave it, and the run must respect those.
  chmod(dir.path().c_str(), 0777);
  ProcessResult run = run_luvic(dir, {.user = kNobody});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "TSTLUVIC.TXT", "Permission denied"));
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// One case: the renames are applied to a prepared directory, luvic runs with the arguments, and
// the file in written must then hold the expanded text. All paths are relative to that directory.
struct DosNameCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> renames;  // from examples' names
  std::vector<std::string> arguments;
  std::string written;  // the file that receives the output
};

// googletest finds this overload through the argument's namespace and prints the case's name in
// its messages instead of the struct's raw bytes.
void PrintTo(const DosNameCase& c, std::ostream* os) { *os << c.name; }

// An existing file or directory is matched whatever its case and keeps its spelling, while a new
// name is made in upper case. So with -o:out\new.txt the directory out is found as it stands and
// the missing new.txt becomes out/NEW.TXT, but an existing tstluvic.txt is replaced under its own
// name.
const DosNameCase kDosNames[] = {
    {"FixedNamesFoundInLowerCase",
     {{"LUVIC.CFG", "luvic.cfg"}, {"TSTHOST.EXE", "tsthost.exe"}, {"TSTHOST.DMS", "TstHost.Dms"}},
     {},
     "TSTLUVIC.TXT"},
    {"LowerCaseInputNameFindsLowerCaseFile",
     {{"LUVIC.TXT", "news.txt"}},
     {"-i:news.txt"},
     "TSTLUVIC.TXT"},
    {"ExistingOutputInOtherCaseIsReplaced", {{"TSTLUVIC.TXT", "tstluvic.txt"}}, {}, "tstluvic.txt"},
    {"BackslashSeparatesDirectories",
     {{"LUVIC.TXT", "tpl/Luvic.Txt"}},
     {"-i:TPL\\LUVIC.TXT"},
     "TSTLUVIC.TXT"},
    {"NewOutputInLowerCaseDirectory", {}, {"-o:out\\new.txt"}, "out/NEW.TXT"},
};

class DosNames : public testing::TestWithParam<DosNameCase> {};

TEST_P(DosNames, FindsTheFileWhateverItsCase) {
  const DosNameCase& c = GetParam();
  ScratchDirectory dir = prepared();
  // Both directories are made for every case and before the renames, since one of them moves the
  // template into tpl and rename creates no directories.
  fs::create_directory(dir / "tpl");
  fs::create_directory(dir / "out");
  for (const auto& [from, to] : c.renames) fs::rename(dir / from, dir / to);
  ProcessResult run = run_luvic(dir, {.arguments = c.arguments});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read(c.written), kExpanded);
  // When the output went elsewhere, as with out/NEW.TXT, the default output file must still hold
  // its old text.
  if (c.written != "TSTLUVIC.TXT" && c.written != "tstluvic.txt") {
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  }
  // The lower-case file must have been replaced itself, not joined by a second one in upper case.
  if (c.written == "tstluvic.txt") {
    EXPECT_FALSE(dir.exists("TSTLUVIC.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(CaseInsensitive, DosNames, testing::ValuesIn(kDosNames),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
