// The POSIX side's stages on real files: the sweep removes a dead run's stage and nothing that
// only looks like one, and an interrupt removes a pending name only while it is the file made.
#include "platform/posix/stage_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/scratch_directory.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchDirectory;

FileIdentity identity_of(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

// A file in `dir` under the name that proves it a stage; its path.
fs::path proven_stage(const ScratchDirectory& dir, const std::string& bytes = "partial") {
  dir.write("made", bytes);
  struct stat st {};
  EXPECT_EQ(stat((dir / "made").c_str(), &st), 0);
  const fs::path named = dir / proven_stage_name(st);
  fs::rename(dir / "made", named);
  return named;
}

// A second process holding a write lock on `path` until destroyed, as a live run holds its
// stage.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(release_[1]);  // so that the parent's close ends the wait
      const int fd = open(path.c_str(), O_RDWR);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      char byte = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      if (read(release_[0], &byte, 1) < 0) _exit(1);
      _exit(0);
    }
    char byte = 'n';
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
    close(release_[0]);
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

struct SweepCase {
  const char* name;
  // Makes the entry and says which of the run's files are spared; its name in `dir`.
  std::function<fs::path(const ScratchDirectory&, std::vector<FileIdentity>&)> make;
  bool removed;
};

const SweepCase kSweepCases[] = {
    {"DeadRunsStageGoes", [](const ScratchDirectory& d, auto&) { return proven_stage(d); }, true},
    // Any name of the stages' form is the user's own file unless its name proves it a stage:
    // a template or an old output named so stays.
    {"UsersFileNamedLikeAStageStays",
     [](const ScratchDirectory& d, auto&) {
       d.write(".luvic-aaaaaaaaaa.tmp", "the sysop's template");
       return d / ".luvic-aaaaaaaaaa.tmp";
     },
     false},
    {"RunsOwnInputStays",
     [](const ScratchDirectory& d, std::vector<FileIdentity>& spared) {
       const fs::path stage = proven_stage(d, "read as the template");
       spared.push_back(identity_of(stage));
       return stage;
     },
     false},
    // A stage's name beside another name of the same file (a run that died having just linked
    // its stage in as the output): the stage's name goes, the file stays under the other, even
    // where the file is the run's own output.
    {"StageNameBesideAnotherLinkGoes",
     [](const ScratchDirectory& d, auto& spared) {
       const fs::path stage = proven_stage(d);
       fs::create_hard_link(stage, d / "KEPT.TXT");
       struct stat st {};
       stat(stage.c_str(), &st);
       spared.push_back(
           {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true});
       return stage;
     },
     true},
    // A draft a run died with before it had its proven name: empty, marked by the sticky bit.
    {"DeadRunsMarkedDraftGoes",
     [](const ScratchDirectory& d, auto&) {
       const fs::path draft = d / ".luvic-draftdraft.tmp";
       close(open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL, 01600));
       return draft;
     },
     true},
    // Without the mark, or with bytes in it, it is a file of the user's.
    {"EmptyFileNamedLikeAStageStays",
     [](const ScratchDirectory& d, auto&) {
       const fs::path file = d / ".luvic-draftdraft.tmp";
       close(open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
       return file;
     },
     false},
    {"MarkedFileWithBytesStays",
     [](const ScratchDirectory& d, auto&) {
       const fs::path file = d / ".luvic-draftdraft.tmp";
       d.write(".luvic-draftdraft.tmp", "kept");
       chmod(file.c_str(), 01600);
       return file;
     },
     false},
    {"LinkNamedLikeAStageStays",
     [](const ScratchDirectory& d, auto&) {
       d.write("TARGET.TXT", "kept");
       struct stat st {};
       lstat((d / "TARGET.TXT").c_str(), &st);
       const fs::path link = d / proven_stage_name(st);
       fs::create_symlink("TARGET.TXT", link);
       return link;
     },
     false},
};

class StaleStageSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(StaleStageSweep, RemovesOnlyADeadRunsStage) {
  ScratchDirectory dir;
  std::vector<FileIdentity> spared;
  const fs::path entry = GetParam().make(dir, spared);
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  std::vector<fs::path> others;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
    if (e.path() != entry) others.push_back(e.path());
  }
  remove_stale_stages(directory, spared);
  close(directory);
  EXPECT_EQ(fs::exists(fs::symlink_status(entry)), !GetParam().removed);
  for (const fs::path& other : others) EXPECT_TRUE(fs::exists(fs::symlink_status(other))) << other;
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleStageSweep, testing::ValuesIn(kSweepCases),
                         test_support::CaseName());

TEST(StaleStageSweep, LiveRunsStageStays) {
  ScratchDirectory dir;
  const fs::path stage = proven_stage(dir);
  LockHolder live(stage);
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  remove_stale_stages(directory, {});
  close(directory);
  EXPECT_TRUE(fs::exists(stage));
}

// A named stage is made private, locked, under the name that proves it; apart it keeps no name;
// a file it made and cannot use is not left behind.
TEST(NamedStage, IsPrivateLockedAndProvenByItsName) {
  ScratchDirectory dir;
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  PendingFiles pending;
  const mode_t umask_was = umask(0);
  NamedStage stage = make_named_stage(directory, 0600, true, pending);
  umask(umask_was);
  ASSERT_FALSE(stage.error.failed()) << stage.error.reason;
  struct stat st {};
  ASSERT_EQ(fstat(stage.fd, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(stage.name, proven_stage_name(st));
  EXPECT_EQ(dir.names(), std::vector<std::string>{stage.name});
  // The lock a live run holds keeps another run's sweep away.
  const pid_t other_run = fork();
  if (other_run == 0) {
    remove_stale_stages(directory, {});
    _exit(0);
  }
  waitpid(other_run, nullptr, 0);
  EXPECT_TRUE(dir.exists(stage.name));

  NamedStage apart = make_named_stage(directory, 0600, false, pending);
  ASSERT_FALSE(apart.error.failed());
  EXPECT_TRUE(apart.name.empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{stage.name});
  close(apart.fd);
  close(stage.fd);
  close(directory);
}

// What an interrupt removes: the file made, and never another that took its name since.
TEST(PendingFiles, RemovesTheFileMadeAndNotOneThatTookItsName) {
  ScratchDirectory dir;
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  PendingFiles pending;
  dir.write("MINE.TXT", "made by this run");
  dir.write("THEIRS.TXT", "another run's finished output");
  struct stat mine {};
  ASSERT_EQ(stat((dir / "MINE.TXT").c_str(), &mine), 0);
  ASSERT_GE(pending.hold(directory, "MINE.TXT", mine), 0);
  dir.write("GONE.TXT", "");
  struct stat gone {};
  ASSERT_EQ(stat((dir / "GONE.TXT").c_str(), &gone), 0);
  ASSERT_GE(pending.hold(directory, "OUT.TXT", gone), 0);
  fs::rename(dir / "THEIRS.TXT", dir / "OUT.TXT");  // another file under the noted name
  pending.remove_all();
  close(directory);
  EXPECT_FALSE(dir.exists("MINE.TXT"));
  EXPECT_EQ(dir.read("OUT.TXT"), "another run's finished output");
}

}  // namespace
}  // namespace luvic
