// The output's ways on the real system, for the cases the table of directories cannot set up: the
// process's own descriptors, locks held by readers, the temporary directory, a FIFO, the name
// made durable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "end_to_end/output_fixture.hpp"
#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

// A name that leads to a descriptor of the run's own is that descriptor, however it is spelt and
// through whatever links: standard output or standard error opened for appending keeps its file
// and its old lines.
enum class Via {
  name,           // the spelling itself
  link,           // a link in the run's directory to the spelling
  relative_link,  // the same, relative: the spelling is then from the root, without its "/"
  link_by_pid,    // a link to /proc/PID/task/TID/fd/N, made with the run's own PID
};

struct OwnCase {
  const char* name;
  int fd;
  Via via;
  const char* spelling;
};

const OwnCase kOwnCases[] = {
    {"DevStdout", 1, Via::name, "/dev/stdout"},
    {"DevFd", 1, Via::name, "/dev/fd/1"},
    {"ProcSelfFd", 1, Via::name, "/proc/self/fd/1"},
    {"DevFdDot", 1, Via::name, "/dev/fd/./1"},
    {"DoubleSlashAtTheRoot", 1, Via::name, "//proc/self/fd/1"},
    {"ProcSelfDotFd", 1, Via::name, "/proc/self/./fd/1"},
    {"ThreadSelf", 1, Via::name, "/proc/thread-self/fd/1"},
    {"DoubleSlashBeforeTheNumber", 1, Via::name, "/proc/self/fd//1"},
    {"LinkToDevFdDot", 1, Via::link, "/dev/fd/./1"},
    {"LinkToDevStdout", 1, Via::link, "/dev/stdout"},
    {"RelativeLink", 1, Via::relative_link, "proc/self/fd/1"},
    {"LinkByPid", 1, Via::link_by_pid, ""},
    {"DevStderr", 2, Via::name, "/dev/stderr"},
    {"DevFdDotTwo", 2, Via::name, "/dev/fd/./2"},
    {"DoubleSlashAtTheRootTwo", 2, Via::name, "//proc/self/fd/2"},
    {"ProcSelfDotFdTwo", 2, Via::name, "/proc/self/./fd/2"},
    {"ThreadSelfTwo", 2, Via::name, "/proc/thread-self/fd/2"},
    {"DoubleSlashBeforeTheNumberTwo", 2, Via::name, "/proc/self/fd//2"},
    {"RelativeLinkTwo", 2, Via::relative_link, "dev/fd/./2"},
    {"LinkByPidTwo", 2, Via::link_by_pid, ""},
};

// "/proc/PID/task/PID/fd/N" of the calling process, for a link made in the child before the
// program starts (so with its PID): no allocation there.
void make_link_by_pid(const char* link, int fd) {
  char digits[16];
  int count = 0;
  for (unsigned pid = static_cast<unsigned>(getpid()); pid > 0 || count == 0; pid /= 10) {
    digits[count++] = static_cast<char>('0' + pid % 10);
  }
  char target[80] = "/proc/";
  std::size_t at = 6;
  auto add = [&](const char* text) {
    while (*text) target[at++] = *text++;
  };
  auto add_pid = [&] {
    for (int i = count - 1; i >= 0; --i) target[at++] = digits[i];
  };
  add_pid();
  add("/task/");
  add_pid();
  add("/fd/");
  target[at++] = static_cast<char>('0' + fd);
  target[at] = '\0';
  if (symlink(target, link) != 0) _exit(126);  // no link, no run: the test sees the status
}

class OwnDescriptor : public testing::TestWithParam<OwnCase> {};

TEST_P(OwnDescriptor, IsWrittenThroughAndAppendingStaysAppending) {
  const OwnCase& c = GetParam();
  ScratchDirectory dir = prepared();
  dir.write("LOG.TXT", "earlier\r\n");
  const std::string log = (dir / "LOG.TXT").string();
  const std::string link = (dir / "OWN.LNK").string();
  std::string name = c.spelling;
  if (c.via == Via::link) fs::create_symlink(c.spelling, link);
  if (c.via == Via::relative_link) {
    std::string up;
    const fs::path from_root = fs::canonical(dir.path()).relative_path();
    for (auto part = from_root.begin(); part != from_root.end(); ++part) up += "../";
    fs::create_symlink(up + c.spelling, link);
  }
  if (c.via != Via::name) name = "OWN.LNK";
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const int fd = c.fd;
  const bool by_pid = c.via == Via::link_by_pid;
  ProcessResult run = run_luvic(dir, {.arguments = {"-O:" + name}, .in_child = [=] {
                                        const int opened = open(log.c_str(), O_WRONLY | O_APPEND);
                                        dup2(opened, fd);
                                        if (by_pid) make_link_by_pid(link.c_str(), fd);
                                      }});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("LOG.TXT"), "earlier\r\n" + std::string(kExpanded));
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the log was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnDescriptor, testing::ValuesIn(kOwnCases),
                         test_support::CaseName());

// A reader's lock cannot hold back a run that writes the file in place: its lock is one only a
// writer can take.
TEST(InPlaceLock, ReadersLockDoesNotHoldTheRun) {
  ScratchDirectory dir = prepared();
  fs::create_hard_link(dir / "TSTLUVIC.TXT", dir / "KEPT.TXT");  // written in place
  const int reader = open((dir / "TSTLUVIC.TXT").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(flock(reader, LOCK_SH), 0);
  const auto start = std::chrono::steady_clock::now();
  ProcessResult run = run_luvic(dir);
  const auto took = std::chrono::steady_clock::now() - start;
  close(reader);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("KEPT.TXT"), kExpanded);
  EXPECT_LT(took, std::chrono::seconds(5));
}

// Written in place, the new text is made in the temporary directory; one that cannot be used
// ($TMPDIR missing, a file, or closed to the user) is passed over for /tmp.
class UnusableTemporaryDirectory : public testing::TestWithParam<const char*> {};

TEST_P(UnusableTemporaryDirectory, FallsBackToTmp) {
  ScratchDirectory dir = prepared();
  dir.write("A.FILE", "");
  fs::create_hard_link(dir / "TSTLUVIC.TXT", dir / "KEPT.TXT");
  const std::string tmpdir = GetParam()[0] == '/' ? GetParam() : (dir / GetParam()).string();
  ProcessResult run = run_luvic(dir, {.environment = {{"TMPDIR", tmpdir}}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("KEPT.TXT"), kExpanded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableTemporaryDirectory,
    testing::Values("/no/such/directory", "A.FILE", "/proc/self"), [](const auto& info) {
      return std::string(info.index == 0 ? "Missing" : info.index == 1 ? "AFile" : "Closed");
    });

// ENXIO means "no reader" for a FIFO only: a run with no terminal gets the system's words for
// /dev/tty.
TEST(SpecialOutputs, NoTerminalIsNoMissingReader) {
  ScratchDirectory dir = prepared();
  ProcessResult run = run_luvic(dir, {.arguments = {"-O:/dev/tty"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "/dev/tty", "No such device or address"));
}

// The attributes Linux shows root alone (trusted.*) are not kept when another user's run
// replaces the file, and --check says so to that user only.
TEST(CheckSays, AttributesOnlyRootSeesAreNotKeptByAnotherUser) {
  if (!test_support::kProgramHasLinuxExtras) GTEST_SKIP() << "Linux's extended attributes";
  ScratchDirectory dir = prepared();
  ProcessResult check = run_luvic(dir, {.arguments = {"--check"}});
  const bool said = check.out.find("trusted.*") != std::string::npos;
  EXPECT_EQ(said, geteuid() != 0) << check.out;
}

// A FUSE file system that refuses every chmod (bindfs --chmod-deny): only making the new file
// tells, and the run then writes the old one in place; --check, which makes none, says that it
// may.
class ChmodDenyingMount {
 public:
  ChmodDenyingMount(const fs::path& from, const fs::path& at) : at_(at) {
    mounted_ = access("/usr/bin/bindfs", X_OK) == 0 &&
               run_command({"/usr/bin/bindfs", "--chmod-deny", from.string(), at.string()}, "/")
                       .exit_status == 0;
  }
  ~ChmodDenyingMount() {
    if (mounted_) run_command({"umount", at_.string()}, "/");
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(CheckSays, FileSystemThatRefusesAModeChangeMayWriteInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts a FUSE file system here";
  ScratchDirectory dir = prepared();
  ScratchDirectory at;
  ChmodDenyingMount mount(dir.path(), at.path());
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here (apt-get install bindfs)";
  ProcessResult check = run_luvic(at, {.arguments = {"--check"}});
  EXPECT_NE(check.out.find("(or written in place, where this file system refuses"),
            std::string::npos)
      << check.out;
  struct stat before {};
  ASSERT_EQ(stat((at / "TSTLUVIC.TXT").c_str(), &before), 0);
  ProcessResult run = run_luvic(at);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(at.read("TSTLUVIC.TXT"), kExpanded);
  struct stat after {};
  ASSERT_EQ(stat((at / "TSTLUVIC.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, where the check said it may not be";
}

// Linux's file attributes (chattr +i, +a), set by root, which even root's writes must obey.
class FileFlag {
 public:
  FileFlag(const fs::path& path, int flag) : path_(path), flag_(flag) { set_ = change(true); }
  ~FileFlag() {
    if (set_) change(false);
  }
  bool set() const { return set_; }

 private:
  bool change(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool changed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag_ : flags & ~flag_;
    changed = changed && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return changed;
  }
  fs::path path_;
  int flag_;
  bool set_ = false;
};

struct FlagCase {
  const char* name;
  bool on_directory;
  int flag;
  const char* check_says;
  const char* refused;     // the I/O error's reason, or nullptr: written
  bool old_output = true;  // else the output is new
};

const FlagCase kFlagCases[] = {
    {"ImmutableFile", false, FS_IMMUTABLE_FL, "cannot be written (The file is immutable)",
     "The file is immutable"},
    {"AppendOnlyFile", false, FS_APPEND_FL, "cannot be written (The file is append-only)",
     "The file is append-only"},
    {"AppendOnlyDirectory", true, FS_APPEND_FL,
     "written in place, since its directory takes no new file (The directory is append-only)",
     nullptr},
    // A new output needs no rename: its unnamed stage is linked in whole, which such a directory
    // takes.
    {"NewOutputInAnAppendOnlyDirectory", true, FS_APPEND_FL, "made as a new file", nullptr, false},
    {"ImmutableDirectory", true, FS_IMMUTABLE_FL,
     "written in place, since its directory takes no new file (The directory is immutable)",
     nullptr},
};

class FlaggedOutput : public testing::TestWithParam<FlagCase> {};

// The check and the run agree, and neither leaves anything behind.
TEST_P(FlaggedOutput, CheckAndRunAgreeAndNothingIsLeft) {
  const FlagCase& c = GetParam();
  if (!test_support::kProgramHasLinuxExtras) GTEST_SKIP() << "Linux's file attributes";
  ScratchDirectory dir = prepared();
  if (!c.old_output) dir.remove("TSTLUVIC.TXT");
  FileFlag flag(c.on_directory ? dir.path() : dir / "TSTLUVIC.TXT", c.flag);
  if (!flag.set()) GTEST_SKIP() << "cannot set the attribute here (needs root and ext4 or alike)";
  ProcessResult check = run_luvic(dir, {.arguments = {"--check"}});
  // The report breaks its lines at 80 columns: read as one line of words.
  std::string words;
  for (char ch : check.out) {
    const bool blank = ch == ' ' || ch == '\n';
    if (!blank || (!words.empty() && words.back() != ' ')) words += blank ? ' ' : ch;
  }
  EXPECT_NE(words.find(c.check_says), std::string::npos) << check.out;
  ProcessResult run = run_luvic(dir);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, c.refused ? io_error(dir, "TSTLUVIC.TXT", c.refused) : "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), c.refused ? kPrevious : kExpanded);
  EXPECT_EQ(test_support::stray_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FlaggedOutput, testing::ValuesIn(kFlagCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
