// A crash after every event of a run, in every way a crash can leave the files: the output's name
// holds its old text or the new one whole (the new one, with its mode, once the run is through),
// no input changes, and the next run writes the output whole and leaves nothing behind. Writing
// in place is the one exception: a crash while the old file is overwritten can leave it mixed,
// until the next run.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"

namespace luvic {
namespace {

const std::map<std::string, std::string>& kInputs = test_support::small_set_up();
// Longer than the new text, so that writing in place both overwrites and cuts it.
const std::string kOldOutput = "the previous output, longer than the one a run writes now\r\n" +
                               std::string(200, '-') + "\r\n";

struct SweepCase {
  const char* name;
  std::function<void(FakeFileSystem&)> set_up;  // beside the inputs
  std::vector<std::string_view> arguments;
  const char* output;                    // the stored file that holds the output's text
  std::optional<std::string> old_text;   // what it holds before the run
  std::uint32_t mode;                    // what it has once the run is through
  bool in_place;                         // written in place: a crash meanwhile may leave it torn
  std::vector<const char*> same_file{};  // other names that must stay that file (hard links)
};

const SweepCase kCases[] = {
    {"NewOutput", [](FakeFileSystem&) {}, {}, "TSTLUVIC.TXT", std::nullopt, 0644, false},
    {"Replaced",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", kOldOutput);
       f.set_mode("TSTLUVIC.TXT", 0640);
     },
     {},
     "TSTLUVIC.TXT",
     kOldOutput,
     0640,
     false},
    {"InPlaceWhereTheDirectoryTakesNoNewFile",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", kOldOutput);
       f.set_mode("TSTLUVIC.TXT", 0604);
       f.close_directory("");
     },
     {},
     "TSTLUVIC.TXT",
     kOldOutput,
     0604,
     true},
    {"InPlaceForHardLinks",
     [](FakeFileSystem& f) {
       f.add_file("TSTLUVIC.TXT", kOldOutput);
       f.add_hard_link("TSTLUVIC.TXT", "KEPT.TXT");
     },
     {},
     "TSTLUVIC.TXT",
     kOldOutput,
     0644,
     true,
     {"KEPT.TXT"}},
    {"ThroughALink",
     [](FakeFileSystem& f) {
       f.add_directory("HOST");
       f.add_file("HOST/REAL.TXT", kOldOutput);
       f.set_mode("HOST/REAL.TXT", 0600);
       f.add_link("TSTLUVIC.TXT", "HOST/REAL.TXT");
     },
     {},
     "HOST/REAL.TXT",
     kOldOutput,
     0600,
     false},
    {"ThroughADanglingLink",
     [](FakeFileSystem& f) {
       f.add_directory("HOST");
       f.add_link("TSTLUVIC.TXT", "HOST/NEW.TXT");
     },
     {},
     "HOST/NEW.TXT",
     std::nullopt,
     0644,
     false},
    {"OutputIsTheTemplate",
     [](FakeFileSystem&) {},
     {"-O:LUVIC.TXT"},
     "LUVIC.TXT",
     kInputs.at("LUVIC.TXT"),
     0644,
     false},
};

constexpr FakeCrash kCrashes[] = {FakeCrash::power_cut, FakeCrash::names_written,
                                  FakeCrash::data_written, FakeCrash::process_killed};

struct SweepRun {
  FakePlatform fake;

  explicit SweepRun(const SweepCase& c) {
    for (const auto& [name, bytes] : kInputs) fake.files.add_file(name, bytes);
    c.set_up(fake.files);
  }
  // One run of the program, on the files as they are, with a fresh screen, clock and dice.
  void go(const SweepCase& c) {
    fake.errors.written.clear();
    fake.terminal.written.clear();
    fake.random.draws = {2};
    Platform platform = fake.platform();
    ASSERT_EQ(run_program(c.arguments, platform), 0);
  }
};

class PowerCutSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(PowerCutSweep, EveryCrashLeavesAWholeOutputAndTheNextRunRecovers) {
  const SweepCase& c = GetParam();
  SweepRun clean(c);
  clean.go(c);
  ASSERT_EQ(clean.fake.errors.written, "");
  const std::vector<std::string> names_after = clean.fake.files.names();
  const std::optional<std::string> new_text = clean.fake.files.file(c.output);
  ASSERT_TRUE(new_text.has_value());
  ASSERT_NE(new_text, c.old_text);
  ASSERT_EQ(clean.fake.files.mode_of(c.output), c.mode);
  const std::size_t events = clean.fake.files.events().size();

  int torn = 0;
  for (FakeCrash crash : kCrashes) {
    for (std::size_t at = 0; at <= events; ++at) {
      SCOPED_TRACE(std::string(crash_name(crash)) + " after event " + std::to_string(at) +
                   (at == 0 ? std::string() : " (" + clean.fake.files.events()[at - 1] + ")"));
      SweepRun run(c);
      FakeFileSystem& files = run.fake.files;
      files.crash_after(at, crash);
      run.go(c);
      // A crash after the last event is one after the run was through.
      const bool through = !files.crashed();
      if (through) files.crash(crash);

      for (const auto& [name, bytes] : kInputs) {
        if (name != c.output) {
          EXPECT_EQ(files.file(name), bytes) << name;
        }
      }
      const std::optional<std::string> text = files.file(c.output);
      if (through) {
        EXPECT_EQ(run.fake.errors.written, "");
        EXPECT_EQ(text, new_text);
        EXPECT_EQ(files.mode_of(c.output), c.mode);
      } else if (text != c.old_text && text != new_text) {
        // Torn by the crash: allowed only while an old file is written in place.
        EXPECT_TRUE(c.in_place) << "neither the old output nor the new one: "
                                << text.value_or("(none)");
        ++torn;
      }
      for (const char* other : c.same_file) EXPECT_EQ(files.file(other), text) << other;

      files.restart();
      run.go(c);
      EXPECT_EQ(run.fake.errors.written, "") << "the next run failed";
      if (c.output != std::string("LUVIC.TXT")) {
        EXPECT_EQ(files.file(c.output), new_text) << "the next run did not recover";
      }
      EXPECT_EQ(files.mode_of(c.output), c.mode);
      EXPECT_EQ(files.names(), names_after) << "something was left behind, or lost";
      for (const auto& [name, bytes] : kInputs) {
        if (name != c.output) {
          EXPECT_EQ(files.file(name), bytes) << name;
        }
      }
      for (const char* other : c.same_file) EXPECT_EQ(files.file(other), new_text) << other;
    }
  }
  // Writing in place is torn by a crash that keeps unsynced writes: the sweep must see it.
  if (c.in_place) {
    EXPECT_GT(torn, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerCutSweep, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic
