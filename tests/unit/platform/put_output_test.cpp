// The one procedure that puts an output in place, driven through the fake's primitives: once the
// way is decided, a failure or another program's change leaves the old file as it was.
#include "platform/put_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/fake/fake_platform.hpp"
#include "platform/patience.hpp"
#include "support/case_name.hpp"

namespace luvic {
namespace {

const std::string kOld = "the old text, longer than the new one\r\n";
const std::string kNew = "new\r\n";

struct CommitCase {
  const char* name;
  bool in_place;  // the directory takes no new file: the old file is written in place
  std::function<void(FakeFileSystem&)> trouble;
  bool new_text_stays;  // the name was given before the failure
};

const CommitCase kCommitCases[] = {
    {"ModeChangedBeforeTheName", false,
     [](FakeFileSystem& f) {
       f.during_commit([](FakeFileSystem& g) { g.set_mode("TSTLUVIC.TXT", 0444); });
     },
     false},
    {"LinksChangedBeforeTheName", false,
     [](FakeFileSystem& f) {
       f.during_commit([](FakeFileSystem& g) { g.set_links("TSTLUVIC.TXT", 2); });
     },
     false},
    {"RenameFails", false,
     [](FakeFileSystem& f) { f.fail(FakeOperation::rename, "TSTLUVIC.TXT", 1); }, false},
    {"StageSyncFails", false,
     [](FakeFileSystem& f) { f.fail(FakeOperation::sync, "TSTLUVIC.TXT", 1); }, false},
    {"DirectorySyncFails", false,
     [](FakeFileSystem& f) { f.fail(FakeOperation::directory_sync, "TSTLUVIC.TXT", 1); }, true},
    {"InPlaceSyncFailsAfterTheOverwrite", true,
     [](FakeFileSystem& f) { f.fail(FakeOperation::sync, "TSTLUVIC.TXT", 1); }, false},
    {"InPlaceCutFails", true,
     [](FakeFileSystem& f) { f.fail(FakeOperation::truncate, "TSTLUVIC.TXT", 1); }, false},
    // The first write is the stage's; the second the first over the old text.
    {"InPlaceOverwriteFails", true,
     [](FakeFileSystem& f) { f.fail(FakeOperation::write, "TSTLUVIC.TXT", 3); }, false},
    // The stages: beside the old file (refused there), the new text's apart, the old text's.
    {"InPlaceOldTextCannotBeKeptApart", true,
     [](FakeFileSystem& f) { f.fail(FakeOperation::stage, "TSTLUVIC.TXT", 3); }, false},
};

class PutOutputCommit : public testing::TestWithParam<CommitCase> {};

TEST_P(PutOutputCommit, FailureIsTheErrorAndLeavesTheOldFileAsItWas) {
  const CommitCase& c = GetParam();
  FakeFileSystem files;
  files.add_file("TSTLUVIC.TXT", kOld);
  if (c.in_place) files.close_directory("");
  c.trouble(files);
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  ASSERT_TRUE(output) << output.error.reason;
  ASSERT_TRUE(output->write(kNew));
  EXPECT_FALSE(output->commit());
  EXPECT_TRUE(output->error().failed());
  EXPECT_EQ(output->error().path, "TSTLUVIC.TXT");
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), c.new_text_stays ? kNew : kOld);
  output.file.reset();
  EXPECT_EQ(files.names(), std::vector<std::string>{"TSTLUVIC.TXT"}) << "a stage was left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, PutOutputCommit, testing::ValuesIn(kCommitCases),
                         test_support::CaseName());

TEST(PutOutput, OwnerOrModeThatCannotBeKeptIsDecidedBeforeAnythingIsWritten) {
  FakeFileSystem files;
  files.add_file("TSTLUVIC.TXT", kOld);
  files.fail(FakeOperation::keep, "TSTLUVIC.TXT", 1);
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->write(kNew));
  EXPECT_TRUE(output->commit());
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), kNew);
  EXPECT_EQ(files.count(FakeOperation::rename), 0) << "written in place, never renamed";
  EXPECT_EQ(files.count(FakeOperation::lock), 1);
}

// The fake's primitives, but the output's name changes while it is looked at (another run makes
// the same output) for the first `changes` looks, or for ever (-1).
class ChangingName final : public OutputSystem {
 public:
  ChangingName(FakeFileSystem& files, int changes) : files_(files), changes_(changes) {}
  int looks = 0;

  OutputTarget find_output(std::string_view name) override {
    ++looks;
    OutputTarget target = files_.find_output(name);
    if (changes_ < 0 || looks <= changes_) {
      target.facts.lookup = {FileErrorKind::moved, "The link was changed meanwhile"};
    }
    return target;
  }
  FileError predict_new_file(const OutputTarget& t) override { return files_.predict_new_file(t); }
  FileError make_file(const OutputTarget& t) override { return files_.make_file(t); }
  void unmake_file(const OutputTarget& t) override { files_.unmake_file(t); }
  void keep_made_file() override { files_.keep_made_file(); }
  Opened<Stage> make_stage(const OutputTarget& t, StagePlace p) override {
    return files_.make_stage(t, p);
  }
  Opened<SystemFile> open_target(const OutputTarget& t) override { return files_.open_target(t); }
  FileError lock(SystemFile& file) override { return files_.lock(file); }
  FileStamp stamp_now(const OutputTarget& t) override { return files_.stamp_now(t); }
  FileError sync_directory(const OutputTarget& t) override { return files_.sync_directory(t); }
  std::unique_ptr<InterruptHold> hold_interrupts() override { return files_.hold_interrupts(); }

 private:
  FakeFileSystem& files_;
  int changes_;
};

// A name that changed while it was looked at is looked at again until it holds still; one that
// never does is an error within a while, never taken for what the last look saw.
TEST(PutOutput, NameThatChangesIsLookedAtAgainAWhileAtTheMost) {
  FakeFileSystem files;
  files.add_file("TSTLUVIC.TXT", kOld);
  ChangingName settling(files, 3);
  Opened<OutputFile> output = create_output_file(settling, "TSTLUVIC.TXT", {});
  ASSERT_TRUE(output) << output.error.reason;
  ASSERT_TRUE(output->write(kNew));
  EXPECT_TRUE(output->commit());
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), kNew);
  EXPECT_EQ(settling.looks, 4);

  ChangingName restless(files, -1);
  const auto start = std::chrono::steady_clock::now();
  OutputPlan plan = plan_output_file(restless, "TSTLUVIC.TXT");
  EXPECT_LT(std::chrono::steady_clock::now() - start, kRenamePatience * 2);
  EXPECT_EQ(plan.way, OutputWay::refuse);
  EXPECT_EQ(plan.error.kind, FileErrorKind::other);
  EXPECT_EQ(plan.error.reason, "The link was changed meanwhile");
  EXPECT_GT(restless.looks, 1);
}

TEST(PutOutput, TerminalSeesControlBytesAsTheScreenShowsThem) {
  EXPECT_EQ(shown_on_terminal("a\x1b]0;title\x07z\r\n\x7f"),
            "a\xE2\x86\x90]0;title\xE2\x80\xA2z\r\n\xE2\x8C\x82");
  EXPECT_EQ(shown_on_terminal("plain \x84 text\r\n"), "plain \x84 text\r\n");
}

}  // namespace
}  // namespace luvic
