// What another program does to the old output while a run makes the new one, and what the
// output's directory would give a new file: the run undoes neither, and leaks nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "end_to_end/output_fixture.hpp"
#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {
namespace {

namespace fs = std::filesystem;

// The template comes through a FIFO that the test holds open, so the run waits in the middle
// of reading it: by then it has looked at the old output and made its stage.
struct ChangeCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> change;
};

const ChangeCase kChangeCases[] = {
    {"MadeReadOnly", [](const ScratchDirectory& d) { chmod((d / "TSTLUVIC.TXT").c_str(), 0444); }},
    {"GivenAHardLink",
     [](const ScratchDirectory& d) { fs::create_hard_link(d / "TSTLUVIC.TXT", d / "LINK.TXT"); }},
    {"ModeChanged", [](const ScratchDirectory& d) { chmod((d / "TSTLUVIC.TXT").c_str(), 0600); }},
};

class OldOutputChanged : public testing::TestWithParam<ChangeCase> {};

TEST_P(OldOutputChanged, DuringTheRunIsTheIoErrorAndKeptAsItIs) {
  ScratchDirectory dir = prepared();
  chmod((dir / "TSTLUVIC.TXT").c_str(), 0644);
  ASSERT_EQ(mkfifo((dir / "FEED.TXT").c_str(), 0644), 0);
  // Held for reading and writing: the run's reads wait for bytes instead of seeing the end.
  const int feed = open((dir / "FEED.TXT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  struct stat before {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &before), 0);
  bool staged = false;
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-I:FEED.TXT"}, .while_running = [&](pid_t pid) {
                        staged = test_support::wait_for_output_stage(pid, dir.path());
                        GetParam().change(dir);
                        ASSERT_EQ(write(feed, kTemplate.data(), kTemplate.size()),
                                  static_cast<ssize_t>(kTemplate.size()));
                        close(feed);
                      }});
  EXPECT_TRUE(staged);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            io_error(dir, "TSTLUVIC.TXT", "The file was changed by another program meanwhile"));
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  struct stat after {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(test_support::stray_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, OldOutputChanged, testing::ValuesIn(kChangeCases),
                         test_support::CaseName());

// The output's directory renamed, and a link to another directory put under its name, while the
// run waits for its template: the new text goes into the directory the run examined, under the
// output's name there, and the other directory is left as it was (a look-alike old output too).
struct SwapCase {
  const char* name;
  bool old_output;
};

const SwapCase kSwapCases[] = {{"NewOutput", false}, {"OldOutputAndALookAlike", true}};

class DirectorySwapped : public testing::TestWithParam<SwapCase> {};

TEST_P(DirectorySwapped, ForALinkLeavesTheOutputInTheDirectoryExamined) {
  ScratchDirectory dir = prepared();
  fs::create_directory(dir / "SUB");
  fs::create_directory(dir / "OTHER");
  if (GetParam().old_output) {
    for (const char* name : {"SUB/OUT.TXT", "OTHER/OUT.TXT"}) {
      dir.write(name, kPrevious);
      chmod((dir / name).c_str(), 0644);
    }
  }
  ASSERT_EQ(mkfifo((dir / "FEED.TXT").c_str(), 0644), 0);
  const int feed = open((dir / "FEED.TXT").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  bool staged = false;
  ProcessResult run = run_luvic(
      dir, {.arguments = {"-I:FEED.TXT", "-O:SUB/OUT.TXT"}, .while_running = [&](pid_t pid) {
              staged = test_support::wait_for_output_stage(pid, dir / "SUB");
              fs::rename(dir / "SUB", dir / "EXAMINED");
              fs::create_directory_symlink("OTHER", dir / "SUB");
              ASSERT_EQ(write(feed, kTemplate.data(), kTemplate.size()),
                        static_cast<ssize_t>(kTemplate.size()));
              close(feed);
            }});
  EXPECT_TRUE(staged);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("EXAMINED/OUT.TXT"), kExpanded);
  if (GetParam().old_output) {
    EXPECT_EQ(dir.read("OTHER/OUT.TXT"), kPrevious);
  } else {
    EXPECT_FALSE(dir.exists("OTHER/OUT.TXT")) << "the output went into the other directory";
  }
  EXPECT_EQ(test_support::stray_entries(dir / "EXAMINED"), std::vector<std::string>{});
  EXPECT_EQ(test_support::stray_entries(dir / "OTHER"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectorySwapped, testing::ValuesIn(kSwapCases),
                         test_support::CaseName());

// A default access control list in the output's directory gives every new file there an entry
// for another user (here uid 65533 may read). The replacing file carries exactly the old file's
// rights: none of the entries the old file did not have.
TEST(DirectoryDefaultAcl, ReachesNoReplacingFile) {
  if (!test_support::kProgramHasLinuxExtras) GTEST_SKIP() << "Linux's attribute calls";
  ScratchDirectory dir = prepared();
  chmod((dir / "TSTLUVIC.TXT").c_str(), 0640);
  // The list in the system's own form: a version, then (tag, permissions, id) entries.
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  const std::uint32_t kNoId = 0xFFFFFFFF;
  const struct {
    std::uint32_t version = 2;
    Entry entries[5] = {
        {0x01, 6, kNoId}, {0x02, 4, 65533}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}};
  } list;
  if (setxattr(dir.path().c_str(), "system.posix_acl_default", &list, sizeof list, 0) != 0) {
    GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
  }
  ASSERT_LT(getxattr((dir / "TSTLUVIC.TXT").c_str(), "system.posix_acl_access", nullptr, 0), 0);
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_LT(getxattr((dir / "TSTLUVIC.TXT").c_str(), "system.posix_acl_access", nullptr, 0), 0)
      << "the new output took the directory's default list";
  struct stat st {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace luvic::e2e
