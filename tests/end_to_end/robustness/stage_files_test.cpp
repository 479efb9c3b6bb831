// The run's stages against the user's own files and another user: the sweep of dead runs' stages
// keeps every file that only looks like one, and a stage is never open to a group or a user the
// old output is not open to.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "end_to_end/output_fixture.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

// A template and an old output the sysop named like a stage are the run's files, not a dead
// run's stage: both stay (the template read, the output replaced).
TEST(StageSweep, KeepsATemplateAndAnOutputNamedLikeAStage) {
  ScratchDirectory dir = prepared();
  dir.write(".luvic-aaaaaaaaaa.tmp", kTemplate);
  dir.write(".luvic-bbbbbbbbbb.tmp", "the sysop's own notes\r\n");
  dir.write(".luvic-cccccccccc.tmp", kPrevious);
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-I:.luvic-aaaaaaaaaa.tmp", "-O:.luvic-cccccccccc.tmp"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read(".luvic-aaaaaaaaaa.tmp"), kTemplate);
  EXPECT_EQ(dir.read(".luvic-bbbbbbbbbb.tmp"), "the sysop's own notes\r\n");
  EXPECT_EQ(dir.read(".luvic-cccccccccc.tmp"), kExpanded);
}

// Whether a member of `group` (a second account, uid 65533) can open any stage-like entry of
// `directory` for reading or writing; run in a child, since it gives up root.
bool group_member_opens_a_stage(const fs::path& directory, gid_t group) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {group};
    if (setgroups(1, groups) != 0 || setgid(group) != 0 || setuid(65533) != 0) _exit(2);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) _exit(2);
    bool opened = false;
    while (const dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name).find(".luvic-") == std::string::npos) continue;
      const std::string path = directory.string() + "/" + entry->d_name;
      for (int flags : {O_RDONLY, O_WRONLY}) {
        const int fd = open(path.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) opened = true;
        if (fd >= 0) close(fd);
      }
    }
    _exit(opened ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// In a setgid directory a new file gets the directory's group: a stage made with the old
// output's mode is open to that group until it gets the old file's group, and a descriptor opened
// meanwhile keeps reading (and, under umask 002, writing) the new text. A named stage is made 0600
// and given owner, group, then mode, before any byte: here its chown is held back by a quarter of
// a second while a member of the directory's group tries to open it.
TEST(StagePrivacy, SetgidDirectorysGroupCannotOpenAPrivateOutputsStage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a second account's files";
  const std::string strace = strace_program();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
  constexpr uid_t kSysop = 64030;
  constexpr gid_t kShared = 64031;
  ScratchDirectory dir = prepared();
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    ASSERT_EQ(chown(entry.path().c_str(), kSysop, kSysop), 0);
  }
  ASSERT_EQ(chown(dir.path().c_str(), kSysop, kShared), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
  ASSERT_EQ(chmod((dir / "TSTLUVIC.TXT").c_str(), 0640), 0);  // the sysop's group only
  bool opened = false;
  ProcessOptions options;
  options.directory = dir.path();
  options.environment = luvic_environment({});
  options.arguments = {"-f",
                       "-qq",
                       "-o",
                       "/dev/null",
                       "-e",
                       "inject=fchown,fchownat:delay_enter=250000",
                       program_for_any_user()};
  options.user = kSysop;
  options.in_child = [] { umask(002); };
  options.while_running = [&](pid_t) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!opened && std::chrono::steady_clock::now() < deadline) {
      opened = group_member_opens_a_stage(dir.path(), kShared);
    }
  };
  ProcessResult run = run_process(strace, options);
  if (run.err.find("ptrace") != std::string::npos) GTEST_SKIP() << run.err;
  EXPECT_FALSE(opened) << "a member of the directory's group opened the stage";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  struct stat st {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, kSysop);
}

// Through a dangling link the new text is staged beside the file the link names and linked in
// whole: no empty file stands under that name while the run waits (a power cut then left one),
// and a file another program made there meanwhile is not replaced.
class DanglingLinkWhileTheRunWaits : public testing::TestWithParam<bool> {};

TEST_P(DanglingLinkWhileTheRunWaits, NothingStandsUnderTheNameUntilTheTextIsWhole) {
  const bool other_program_makes_it = GetParam();
  ScratchDirectory dir = prepared();
  dir.remove("TSTLUVIC.TXT");
  fs::create_symlink("MADE.TXT", dir / "TSTLUVIC.TXT");
  ASSERT_EQ(mkfifo((dir / "FEED.TXT").c_str(), 0644), 0);
  const int feed = open((dir / "FEED.TXT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  bool staged = false;
  bool empty_file_seen = true;
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-I:FEED.TXT"}, .while_running = [&](pid_t pid) {
                        staged = wait_for_output_stage(pid, dir.path());
                        empty_file_seen = fs::exists(dir / "MADE.TXT");
                        if (other_program_makes_it) {
                          dir.write("MADE.TXT", "another program's file\r\n");
                          chmod((dir / "MADE.TXT").c_str(), 0600);
                        }
                        ASSERT_EQ(write(feed, kTemplate.data(), kTemplate.size()),
                                  static_cast<ssize_t>(kTemplate.size()));
                        close(feed);
                      }});
  EXPECT_TRUE(staged);
  EXPECT_FALSE(empty_file_seen) << "a file stood under the name before the text was whole";
  EXPECT_EQ(run.exit_status, 0);
  if (other_program_makes_it) {
    EXPECT_EQ(run.err,
              io_error(dir, "MADE.TXT", "The file was changed by another program meanwhile"));
    EXPECT_EQ(dir.read("MADE.TXT"), "another program's file\r\n");
  } else {
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("MADE.TXT"), kExpanded);
  }
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, DanglingLinkWhileTheRunWaits, testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "AnotherProgramMakesTheFile"
                                                         : "NobodyElse");
                         });

}  // namespace
}  // namespace luvic::e2e
