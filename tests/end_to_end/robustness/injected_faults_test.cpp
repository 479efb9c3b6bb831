// The real program, with the system's calls made to fail by strace's fault injection: whichever
// call of putting the output in place fails, the run is the I/O error and the old output stays
// whole (or, once the name is given, the new one), with nothing left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "end_to_end/output_fixture.hpp"
#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;
using test_support::kProgramHasLinuxExtras;

// luvic run in `dir` under strace, with the system calls that `injection` names (strace's
// -e inject=) made to fail or to stop it; `in_child` runs in the child before it starts.
ProcessResult run_injected(const ScratchDirectory& dir, const std::string& injection,
                           std::vector<std::string> arguments = {},
                           std::function<void()> in_child = {}) {
  ProcessOptions options;
  options.directory = dir.path();
  options.environment = luvic_environment({});
  options.arguments = {"-f",           "-qq", "-o", "/dev/null", "-e", "inject=" + injection,
                       luvic_program()};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.in_child = std::move(in_child);
  return run_process(strace_program(), options);
}

// Where strace cannot trace (a container's ptrace rules; LeakSanitizer, which will not run under
// it and says so at length), the one line that says why; empty where it traced.
std::string untraced(const ProcessResult& run) {
  const std::size_t at = run.err.find("ptrace");
  if (at == std::string::npos) return "";
  const std::size_t begin = run.err.rfind('\n', at) + 1;  // 0 where it is the first line
  return "strace cannot trace luvic here: " + run.err.substr(begin, run.err.find('\n', at) - begin);
}

struct InjectedCase {
  const char* name;
  const char* injection;        // strace's -e inject= argument
  bool in_place;                // the output has a second hard link: it is written in place
  bool old_output = true;       // an old output is there
  bool new_text_stays = false;  // the failure comes after the new file took the name
  bool linux_extras_only = false;
  bool portable_only = false;  // a call the build with Linux's own calls does not make here
};

const InjectedCase kInjectedCases[] = {
    {"StageSyncFails", "fdatasync,fsync:error=EIO:when=1", false},
    // The program may name it by any of the system calls (an emulator translates one into another).
    {"RenameFails", "rename,renameat,renameat2:error=EIO", false},
    {"NewOutputsLinkFails", "linkat:error=EIO", false, false, false, true},
    {"NewOutputsRenameFails", "rename,renameat,renameat2:error=EIO", false, false, false, false,
     true},
    // The stage's own fsync comes first, the directory's second.
    {"DirectorySyncFails", "fsync:error=EIO:when=2", false, true, true, true},
    {"InPlaceOverwriteFails", "pwrite64:error=EIO:when=2", true},
    {"InPlaceCutFails", "ftruncate:error=EIO:when=1", true},
    {"InPlaceSyncFails", "fdatasync,fsync:error=EIO:when=1", true},
};

class InjectedFault : public testing::TestWithParam<InjectedCase> {};

TEST_P(InjectedFault, IsTheIoErrorAndLeavesOneWholeOutput) {
  const InjectedCase& c = GetParam();
  if (strace_program().empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  if (c.linux_extras_only && !kProgramHasLinuxExtras) GTEST_SKIP() << "a call of Linux's own";
  if (c.portable_only && kProgramHasLinuxExtras) GTEST_SKIP() << "made by the plain POSIX ways";
  ScratchDirectory dir = prepared();
  if (!c.old_output) dir.remove("TSTLUVIC.TXT");
  if (c.in_place) fs::create_hard_link(dir / "TSTLUVIC.TXT", dir / "KEPT.TXT");
  struct stat before {};
  stat((dir / "TSTLUVIC.TXT").c_str(), &before);

  ProcessResult run = run_injected(dir, c.injection);
  if (const std::string why = untraced(run); !why.empty()) GTEST_SKIP() << why;

  EXPECT_EQ(run.exit_status, 0);
  // Once the name is given the reason says so: the new output stands, unconfirmed on the disk.
  EXPECT_EQ(run.err, io_error(dir, "TSTLUVIC.TXT",
                              c.new_text_stays ? "The new output is in place, but the system did "
                                                 "not confirm that it is on the disk (Input/output "
                                                 "error)"
                                               : "Input/output error"));
  if (c.new_text_stays) {
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  } else if (c.old_output) {
    EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
    struct stat after {};
    stat((dir / "TSTLUVIC.TXT").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the old file was replaced";
  } else {
    EXPECT_FALSE(dir.exists("TSTLUVIC.TXT"));
  }
  EXPECT_EQ(test_support::stray_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, InjectedFault, testing::ValuesIn(kInjectedCases),
                         test_support::CaseName());

// A run killed at the rename leaves its stage under the name that proves it one (the build
// without unnamed files renames its stage to that name first): nobody holds it, so the next run
// removes it, and nothing else.
TEST(KilledRun, LeavesAStageTheNextRunRemoves) {
  if (strace_program().empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  ScratchDirectory dir = prepared();
  dir.write(".luvic-aaaaaaaaaa.tmp", "the sysop's own file");
  const char* when = kProgramHasLinuxExtras ? "1" : "2";
  ProcessResult killed =
      run_injected(dir, std::string("rename,renameat,renameat2:signal=SIGKILL:when=") + when);
  if (const std::string why = untraced(killed); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(stray_entries(dir.path()).size(), 2u) << "no stage was left to remove";
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);

  ProcessResult next = run_luvic(dir);
  EXPECT_EQ(next.exit_status, 0);
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{".luvic-aaaaaaaaaa.tmp"});
}

// A file system without locks (every fcntl fails with ENOLCK): the stage goes unlocked, the run
// writes its output, and no stage is left behind (each stage whose lock failed was left, a
// hundred of them, and the reason said "File exists").
TEST(NoLocks, RunWritesItsOutputAndLeavesNoStage) {
  if (strace_program().empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  ScratchDirectory dir = prepared();
  ProcessResult run = run_injected(dir, "fcntl:error=ENOLCK");
  if (const std::string why = untraced(run); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
}

// On FUSE a file that another run's rename is replacing is missing for a moment to the
// extended-attribute calls (ENOENT): the run looks again, as it does for a name renamed over,
// and replaces the output as it would have, instead of taking it for a file whose attributes
// cannot be kept and writing it in place. The first such call and the second are each made to
// meet it (root makes no first look of its own).
struct MomentaryCase {
  const char* name;
  const char* injection;
};

const MomentaryCase kMomentaryCases[] = {
    {"FirstLook", "listxattr:error=ENOENT:when=1"},
    {"SecondLook", "listxattr:error=ENOENT:when=2"},
};

class AttributesMissingForAMoment : public testing::TestWithParam<MomentaryCase> {};

TEST_P(AttributesMissingForAMoment, AreLookedAtAgainAndTheOutputReplaced) {
  if (strace_program().empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  if (!kProgramHasLinuxExtras) GTEST_SKIP() << "Linux's attribute calls";
  ScratchDirectory dir = prepared();
  struct stat before {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &before), 0);
  ProcessResult run = run_injected(dir, GetParam().injection);
  if (const std::string why = untraced(run); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  struct stat after {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place instead of replaced";
  EXPECT_EQ(test_support::stray_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, AttributesMissingForAMoment, testing::ValuesIn(kMomentaryCases),
                         test_support::CaseName());

// Where the system cannot tell the links of /proc that lead to open files (no openat2: an older
// kernel says ENOSYS, a container's filter EPERM), a name spelt another way still leads to the
// run's own standard output: the log it appends to keeps its lines.
class NoOpenat2 : public testing::TestWithParam<const char*> {};

TEST_P(NoOpenat2, OwnDescriptorIsStillKnown) {
  if (strace_program().empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  ScratchDirectory dir = prepared();
  dir.write("LOG.TXT", "earlier\r\n");
  const std::string log = (dir / "LOG.TXT").string();
  ProcessResult run =
      run_injected(dir, std::string("openat2:error=") + GetParam(), {"-O:/dev/fd/./1"},
                   [log] { dup2(open(log.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO); });
  if (const std::string why = untraced(run); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("LOG.TXT"), "earlier\r\n" + std::string(kExpanded));
}

INSTANTIATE_TEST_SUITE_P(Errors, NoOpenat2, testing::Values("ENOSYS", "EPERM"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace luvic::e2e
