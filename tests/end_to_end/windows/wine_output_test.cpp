// luvic.exe under Wine putting its output in place alongside other runs: the stages a dead run
// left, a live run's stage, runs at once on one output, and an old file changed during a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/windows/wine_run.hpp"
#include "support/case_name.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WineOutput : public testing::Test {
 protected:
  void SetUp() override {
    if (!windows_program()) GTEST_SKIP() << "LUVIC_TEST_WINDOWS_PROGRAM does not name luvic.exe";
  }
};

// The names in the run directory that are stages of a run.
std::vector<std::string> stages(const ScratchDirectory& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.names()) {
    if (name.starts_with(".luvic-") && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

// Sets a file's times `age` into the past, as a stage its run left that long ago has them.
void age_file(const fs::path& path, std::chrono::seconds age) {
  const auto when = fs::file_time_type::clock::now() - age;
  fs::last_write_time(path, when);
}

// Waits until a stage appears in `dir` (the run has started its output); its name, or "".
std::string wait_for_stage(const ScratchDirectory& dir) {
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    if (std::vector<std::string> found = stages(dir); !found.empty()) return found.front();
  }
  return "";
}

// LUVIC.TXT as a FIFO held open by the test: the run waits in its template, its output begun,
// until write_template_and_close.
class HeldTemplate {
 public:
  explicit HeldTemplate(const ScratchDirectory& dir) {
    dir.remove("LUVIC.TXT");
    if (mkfifo((dir / "LUVIC.TXT").c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo failed";
    fd_ = open((dir / "LUVIC.TXT").c_str(), O_RDWR | O_CLOEXEC);
  }
  ~HeldTemplate() { write_template_and_close(); }
  void write_template_and_close() {
    if (fd_ < 0) return;
    EXPECT_EQ(write(fd_, kTemplate.data(), kTemplate.size()),
              static_cast<ssize_t>(kTemplate.size()));
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct StaleCase {
  const char* name;
  const char* stage;  // a file beside the output
  std::chrono::seconds age;
  bool removed;
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

const StaleCase kStaleCases[] = {
    // A killed run's stage, which nobody holds open.
    {"DeadRunsStageIsRemoved", ".luvic-A1B2C3D4E5.tmp", 120s, true},
    // Written a moment ago: the run may be about to give it the output's name.
    {"FreshStageIsLeft", ".luvic-A1B2C3D4E5.tmp", 0s, false},
    // Not a name a run gives its stage.
    {"OtherNameIsLeft", ".luvic-A1B2.tmp", 120s, false},
};

class WineStaleStage : public WineOutput, public testing::WithParamInterface<StaleCase> {};

TEST_P(WineStaleStage, LaterRunRemovesOnlyDeadRunsStages) {
  const StaleCase& c = GetParam();
  ScratchDirectory dir = prepared();
  dir.write(c.stage, "partial outp");
  age_file(dir / c.stage, c.age);

  ProcessResult run = run_windows_luvic(dir);

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(dir.exists(c.stage), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineStaleStage, testing::ValuesIn(kStaleCases),
                         test_support::CaseName());

// A run waiting in its template holds its stage open: another run, even after the stage looks
// old, leaves it, and the first run still puts its whole output in place.
TEST_F(WineOutput, LiveRunsStageIsLeftByAnotherRun) {
  ScratchDirectory dir = prepared();
  dir.write("OTHER.TXT", kTemplate);
  HeldTemplate held(dir);
  ProcessResult other;
  std::vector<std::string> while_other;
  ProcessResult first = run_windows_luvic(
      dir, {.while_running =
                [&](pid_t) {
                  const std::string stage = wait_for_stage(dir);
                  ASSERT_NE(stage, "") << "the run made no stage beside its output";
                  age_file(dir / stage, 120s);
                  other = run_windows_luvic(dir, {.arguments = {"-i:OTHER.TXT", "-o:B.TXT"}});
                  while_other = stages(dir);
                  held.write_template_and_close();
                },
            .timeout = 30s});

  EXPECT_EQ(other.exit_status, 0);
  EXPECT_EQ(other.err, "");
  EXPECT_EQ(while_other.size(), 1u) << "the live run's stage was removed";
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(dir.read("B.TXT"), kExpanded);
  EXPECT_EQ(stages(dir), std::vector<std::string>{});
}

// Runs at once on one output each put their whole text in place; none gives up on another.
TEST_F(WineOutput, ConcurrentRunsOnOneOutputAllSucceed) {
  constexpr int kRuns = 8;
  ScratchDirectory dir = prepared();
  std::vector<ProcessResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.emplace_back([&, i] { results[i] = run_windows_luvic(dir, {.timeout = 60s}); });
  }
  for (std::thread& run : runs) run.join();

  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(results[i].exit_status, 0) << "run " << i;
    EXPECT_EQ(results[i].err, "") << "run " << i;
  }
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kExpanded);
  EXPECT_EQ(stages(dir), std::vector<std::string>{});
}

struct ChangeCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> change;  // done to TSTLUVIC.TXT during the run
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChangeCases[] = {
    // Wine shows a file without write bits as read-only.
    {"MadeReadOnly",
     [](const ScratchDirectory& dir) { chmod((dir / "TSTLUVIC.TXT").c_str(), 0444); }},
    {"GivenAnotherLink",
     [](const ScratchDirectory& dir) {
       EXPECT_EQ(link((dir / "TSTLUVIC.TXT").c_str(), (dir / "LINK.TXT").c_str()), 0);
     }},
};

class WineChangedOutput : public WineOutput, public testing::WithParamInterface<ChangeCase> {};

// Another program's change to the old file is not undone: the run gives the I/O error and the
// old file stays as it was.
TEST_P(WineChangedOutput, ChangeDuringRunIsTheIoErrorOldFileUntouched) {
  ScratchDirectory dir = prepared();
  struct stat before {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &before), 0);
  HeldTemplate held(dir);
  ProcessResult run = run_windows_luvic(dir, {.while_running =
                                                  [&](pid_t) {
                                                    ASSERT_NE(wait_for_stage(dir), "");
                                                    GetParam().change(dir);
                                                    held.write_template_and_close();
                                                  },
                                              .timeout = 30s});

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.err.starts_with(windows_text(kIoErrorLines))) << run.err;
  EXPECT_NE(run.err.find("TSTLUVIC.TXT"), std::string::npos) << run.err;
  struct stat after {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(stages(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WineChangedOutput, testing::ValuesIn(kChangeCases),
                         test_support::CaseName());

// The manual's line that sets up the examples to try: over a folder that is there already (a
// host's), it copies nothing; into a new one, every example. (Wine's cmd runs what follows "&&"
// after a failed mkdir too: the "if" guards.)
TEST_F(WineOutput, ManualsSetUpLineCopiesOnlyIntoAFolderItMade) {
  ScratchDirectory dir = prepared();
  fs::create_directories(dir / "examples");
  for (const char* name : {"LUVIC.CFG", "LUVIC.TXT", "TSTHOST.DMS", "TSTHOST.EXE"}) {
    fs::copy_file(dir / name, dir / "examples" / name);
  }
  fs::create_directory(dir / "HOST");
  dir.write("HOST/TSTHOST.EXE", "MZ the host itself");
  dir.write("HOST/TSTHOST.DMS", "the host's own messages");
  const std::string line = "if not exist %1 (mkdir %1 && copy examples\\*.* %1\\)";
  dir.write("SETUP.BAT", "@echo off\r\n" + line + "\r\n");

  ProcessResult over_host = run_wine(dir, {"cmd", "/c", "SETUP.BAT", "HOST"});
  ProcessResult into_new = run_wine(dir, {"cmd", "/c", "SETUP.BAT", "TRY"});

  EXPECT_EQ(dir.read("HOST/TSTHOST.EXE"), "MZ the host itself") << over_host.out;
  EXPECT_EQ(dir.read("HOST/TSTHOST.DMS"), "the host's own messages");
  EXPECT_FALSE(dir.exists("HOST/LUVIC.CFG"));
  EXPECT_EQ(dir.read("TRY/TSTHOST.DMS"), dir.read("TSTHOST.DMS")) << into_new.out << into_new.err;
  EXPECT_TRUE(dir.exists("TRY/LUVIC.CFG"));
}

}  // namespace
}  // namespace luvic::e2e
