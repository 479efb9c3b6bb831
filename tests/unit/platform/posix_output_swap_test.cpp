// The POSIX output put in place over an old file: hard links stay together, the permissions and
// a symbolic link stay, and nothing temporary is left behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.hpp"
#include "platform/posix/posix_output.hpp"
#include "platform/posix/stage_files.hpp"
#include "platform/posix/system_features.hpp"
#include "support/output_stage.hpp"
#include "support/scratch_directory.hpp"

namespace luvic {
namespace {

class PosixOutputSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = scratch_.path();
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& name) {
    std::ostringstream bytes;
    bytes << std::ifstream(name, std::ios::binary).rdbuf();
    return bytes.str();
  }
  static std::vector<std::string> names() {
    std::vector<std::string> found;
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    closedir(dir);
    return found;
  }
  static bool write_output(const std::string& name, const std::string& bytes) {
    PosixFileSystem files;
    Opened<OutputFile> out = files.create_output(name);
    return out && !out->write(bytes).failed() && !out->flush().failed() && !out->commit().failed();
  }
  test_support::ScratchDirectory scratch_;
  std::string directory_;
};

// A stage's own name beside the output (a run linking its stage in as a new output, or one that
// died just then) is no hard link of the sysop's: the output is replaced, not written in place
// as a file with two links would be, and the stage's name goes.
TEST_F(PosixOutputSwapTest, StagesNameBesideTheOutputIsNoHardLink) {
  put("TSTLUVIC.TXT", "old\r\n");
  struct stat old {};
  ASSERT_EQ(stat("TSTLUVIC.TXT", &old), 0);
  ASSERT_EQ(link("TSTLUVIC.TXT", proven_stage_name(old).c_str()), 0);
  ASSERT_TRUE(write_output("TSTLUVIC.TXT", "new\r\n"));
  struct stat now {};
  ASSERT_EQ(stat("TSTLUVIC.TXT", &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino) << "written in place";
  EXPECT_EQ(get("TSTLUVIC.TXT"), "new\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"TSTLUVIC.TXT"});
}

// Whether another process is refused a write lock on `name`: whether this one holds it.
bool locked_for_others(const char* name) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(name, O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    _exit(fd >= 0 && fcntl(fd, F_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES));
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 1;
}

// Writing in place keeps the old text apart under the output's lock. A stage's name beside the
// output that appears meanwhile (another run's link-in moment) is not opened by a sweep then:
// where locks are the process's, closing any descriptor of the file would end the lock.
TEST_F(PosixOutputSwapTest, OutputStaysLockedWhileItsOldTextIsKeptApart) {
  put("TSTLUVIC.TXT", "old\r\n");
  PosixOutputSystem system;
  const OutputTarget target = system.find_output("TSTLUVIC.TXT");
  // The new text is staged apart before the lock is taken.
  Opened<Stage> staged = system.make_stage(target, StagePlace::apart);
  ASSERT_TRUE(staged) << staged.error.reason;
  Opened<SystemFile> old = system.open_target(target);
  ASSERT_TRUE(old) << old.error.reason;
  ASSERT_FALSE(system.lock(*old).failed());
  struct stat st {};
  ASSERT_EQ(stat("TSTLUVIC.TXT", &st), 0);
  ASSERT_EQ(link("TSTLUVIC.TXT", proven_stage_name(st).c_str()), 0);
  Opened<Stage> kept = system.make_stage(target, StagePlace::apart);
  ASSERT_TRUE(kept) << kept.error.reason;
  EXPECT_TRUE(locked_for_others("TSTLUVIC.TXT"));
}

TEST_F(PosixOutputSwapTest, ReplacedFileKeepsItsModeAndAttributes) {
  // 35 bytes against the 5 of the new text, so a tail of the old text left behind would show in
  // the comparison.
  put("TSTLUVIC.TXT", "old, and longer than the new text\r\n");
  ASSERT_EQ(chmod("TSTLUVIC.TXT", 0640), 0);
  // Copied only where the build has Linux's attribute calls.
  const bool attributes =
      kHasExtendedAttributes && setxattr("TSTLUVIC.TXT", "user.origin", "host", 4, 0) == 0;
  // Has to be read before the output is written, since afterwards the name may lead to another
  // inode.
  struct stat before;
  ASSERT_EQ(stat("TSTLUVIC.TXT", &before), 0);
  ASSERT_TRUE(write_output("TSTLUVIC.TXT", "new\r\n"));
  EXPECT_EQ(get("TSTLUVIC.TXT"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat("TSTLUVIC.TXT", &st), 0);
  EXPECT_NE(st.st_ino, before.st_ino) << "replaced by a new file";
  // The mask drops the file type bits and keeps the permissions together with the set-id and
  // sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, before.st_uid);
  EXPECT_EQ(st.st_gid, before.st_gid);
  if (attributes) {
    // The attribute is stored as 4 bytes without a terminator; the zeroed buffer supplies one for
    // the string comparison.
    char value[16] = {};
    EXPECT_EQ(getxattr("TSTLUVIC.TXT", "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "host");
  }
  EXPECT_EQ(names().size(), 1u);  // no temporary file left
}

TEST_F(PosixOutputSwapTest, HardLinkedFileIsWrittenInPlaceForEveryName) {
  put("TSTLUVIC.TXT", "old, and longer than the new text\r\n");
  ASSERT_EQ(link("TSTLUVIC.TXT", "KEPT.TXT"), 0);
  struct stat before;
  ASSERT_EQ(stat("TSTLUVIC.TXT", &before), 0);
  ASSERT_TRUE(write_output("TSTLUVIC.TXT", "new\r\n"));
  EXPECT_EQ(get("TSTLUVIC.TXT"), "new\r\n");
  // KEPT.TXT was never opened for output, so it shows the new text only if the shared file itself
  // was rewritten.
  EXPECT_EQ(get("KEPT.TXT"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat("TSTLUVIC.TXT", &st), 0);
  // The opposite of the replaced file: the same inode and still two links, so the names were not
  // separated.
  EXPECT_EQ(st.st_ino, before.st_ino);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(PosixOutputSwapTest, InPlaceOutputGivenUpLeavesTheOldText) {
  put("TSTLUVIC.TXT", "old\r\n");
  ASSERT_EQ(link("TSTLUVIC.TXT", "KEPT.TXT"), 0);
  {
    PosixFileSystem files;
    Opened<OutputFile> out = files.create_output("TSTLUVIC.TXT");
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->write("new text\r\n").failed());
    ASSERT_FALSE(out->flush().failed());
  }
  EXPECT_EQ(get("TSTLUVIC.TXT"), "old\r\n");
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(PosixOutputSwapTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  put("REAL.TXT", "old\r\n");
  ASSERT_EQ(symlink("REAL.TXT", "TSTLUVIC.TXT"), 0);
  ASSERT_TRUE(write_output("TSTLUVIC.TXT", "new\r\n"));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the target's type.
  ASSERT_EQ(lstat("TSTLUVIC.TXT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(get("REAL.TXT"), "new\r\n");
  // Just the link and its target; the swap must not leave a third entry.
  EXPECT_EQ(names().size(), 2u);
}

// With no old file there is no mode or owner to carry over, so only the text and the absence of
// leftovers are checked.
TEST_F(PosixOutputSwapTest, NewFileIsCreatedWhenThereIsNoOldOne) {
  ASSERT_TRUE(write_output("TSTLUVIC.TXT", "new\r\n"));
  EXPECT_EQ(get("TSTLUVIC.TXT"), "new\r\n");
  EXPECT_EQ(names().size(), 1u);
}

// The old text of an output written in place that could not be put back goes to a file of its
// own in the temporary directory: private, never one made before, and under no name that the
// clean-up of stages would take for a stage.
TEST_F(PosixOutputSwapTest, KeptOldTextGetsAFileOfItsOwnInTheTemporaryDirectory) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ASSERT_EQ(setenv("TMPDIR", directory_.c_str(), 1), 0);
  PosixOutputSystem system;
  OutputTarget target;
  target.path = "host/TSTLUVIC.TXT";
  std::string first;
  std::string second;
  Opened<SystemFile> one = system.make_kept_file(target, first);
  Opened<SystemFile> two = system.make_kept_file(target, second);
  if (before) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_TRUE(one) << one.error.reason;
  ASSERT_TRUE(two) << two.error.reason;
  EXPECT_NE(first, second);
  const std::string prefix = directory_ + "/TSTLUVIC.TXT.";
  EXPECT_TRUE(first.starts_with(prefix) && first.ends_with(".old")) << first;
  EXPECT_EQ(first.size(), prefix.size() + 10 + 4) << first;
  ASSERT_FALSE(one->write("old text\r\n").failed());
  ASSERT_FALSE(one->sync().failed());
  ASSERT_FALSE(one->close().failed());
  EXPECT_EQ(get(first), "old text\r\n");
  struct stat st;
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(test_support::stray_entries(directory_).empty()) << "named like a stage";
}

}  // namespace
}  // namespace luvic
