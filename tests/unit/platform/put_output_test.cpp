// The one procedure that puts an output in place, driven through the fake's primitives: once the
// way is decided, a failure or another program's change leaves the old file as it was.
#include "platform/shared/put_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/fake/fake_platform.hpp"
#include "platform/shared/patience.hpp"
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
    // The first close is the output's own, the second the stage's once it has the name.
    {"StageCloseFailsAfterTheName", false,
     [](FakeFileSystem& f) { f.fail(FakeOperation::close, "TSTLUVIC.TXT", 2); }, true},
    // An error of the disk where a refusal would have meant "write it in place".
    {"OwnerAndModeFailOtherwiseThanByARefusal", false,
     [](FakeFileSystem& f) {
       f.fail(FakeOperation::keep, "TSTLUVIC.TXT", 1, FileErrorKind::other);
     },
     false},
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
  if (!output) {  // refused before anything was written
    EXPECT_FALSE(c.new_text_stays);
    EXPECT_EQ(files.names(), std::vector<std::string>{"TSTLUVIC.TXT"}) << "a stage was left";
    return;
  }
  ASSERT_FALSE(output->write(kNew).failed());
  const FileError error = output->commit();
  EXPECT_TRUE(error.failed());
  EXPECT_EQ(error.path, "TSTLUVIC.TXT");
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), c.new_text_stays ? kNew : kOld);
  // The reason tells which of the two the name now holds.
  EXPECT_EQ(error.kind == FileErrorKind::not_confirmed, c.new_text_stays) << error.reason;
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
  ASSERT_FALSE(output->write(kNew).failed());
  EXPECT_FALSE(output->commit().failed());
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), kNew);
  EXPECT_EQ(files.count(FakeOperation::rename), 0) << "written in place, never renamed";
  EXPECT_EQ(files.count(FakeOperation::lock), 1);
}

TEST(PutOutput, NewFileThatCannotTakeItsMetadataIsRefusedNeverReplacedWithoutAStage) {
  FakeFileSystem files;
  files.fail(FakeOperation::keep, "TSTLUVIC.TXT", 1);
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  EXPECT_FALSE(output);
  EXPECT_EQ(output.error.kind, FileErrorKind::refused);
  EXPECT_EQ(output.error.path, "TSTLUVIC.TXT");
  EXPECT_TRUE(files.names().empty()) << "a stage was left behind";
}

// Another program puts a new file under the name after the run opened the old one: the new text
// must not go into the file nobody sees any more.
TEST(PutOutput, InPlaceLooksAtTheNameAgainUnderTheLock) {
  FakeFileSystem files;
  files.add_file("TSTLUVIC.TXT", kOld);
  files.set_links("TSTLUVIC.TXT", 2);
  files.after_lock([](FakeFileSystem& f) { f.add_file("TSTLUVIC.TXT", "another program's\r\n"); });
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  ASSERT_TRUE(output) << output.error.reason;
  ASSERT_FALSE(output->write(kNew).failed());
  EXPECT_EQ(output->commit().reason, "The file was changed by another program meanwhile");
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), "another program's\r\n");
}

// Written in place, the new text fails part way and so does putting the old one back: the old
// text is not lost with the run, and the reason says where it is and what the output may hold.
struct NotPutBackCase {
  const char* name;
  std::function<void(FakeFileSystem&)> trouble;  // beyond the two failing writes
  const char* said;                              // in the reason
  bool kept_whole;
};

const NotPutBackCase kNotPutBackCases[] = {
    {"OldTextIsKeptUnderAName", [](FakeFileSystem&) {}, "; its old text is kept in /tmp/", true},
    // The stages: beside (refused there), the new text's apart, the old text's, the kept file.
    {"KeptFileCannotBeMade",
     [](FakeFileSystem& f) { f.fail(FakeOperation::stage, "TSTLUVIC.TXT", 4); },
     ", and its old text could not be kept (Input/output error (the fake's))", false},
    {"KeptFileCannotBeWritten",
     [](FakeFileSystem& f) { f.fail(FakeOperation::write, "TSTLUVIC.TXT", 5); },
     ", and its old text could not be kept whole (Input/output error (the fake's); what was kept "
     "is in /tmp/",
     false},
};

class PutOutputNotPutBack : public testing::TestWithParam<NotPutBackCase> {};

TEST_P(PutOutputNotPutBack, ReasonSaysWhatTheOutputMayHoldAndWhereTheOldTextIs) {
  const NotPutBackCase& c = GetParam();
  FakeFileSystem files;
  files.add_file("TSTLUVIC.TXT", kOld);
  files.close_directory("");
  // The writes: the new text's stage, the old text kept apart, the first over the old file,
  // then the first putting the old text back.
  files.fail(FakeOperation::write, "TSTLUVIC.TXT", 3);
  files.fail(FakeOperation::write, "TSTLUVIC.TXT", 4);
  c.trouble(files);
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  ASSERT_TRUE(output) << output.error.reason;
  ASSERT_FALSE(output->write(kNew).failed());
  const FileError error = output->commit();
  output.file.reset();
  EXPECT_EQ(error.kind, FileErrorKind::not_put_back);
  EXPECT_EQ(error.path, "TSTLUVIC.TXT");
  EXPECT_NE(error.reason.find("may hold parts of both texts" + std::string(c.said)),
            std::string::npos)
      << error.reason;
  std::vector<std::string> kept = files.names();
  std::erase(kept, "TSTLUVIC.TXT");
  if (!c.kept_whole && kept.empty()) return;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].starts_with("/tmp/TSTLUVIC.TXT.")) << kept[0];
  EXPECT_NE(error.reason.find(kept[0]), std::string::npos) << error.reason;
  if (c.kept_whole) {
    EXPECT_EQ(files.file(kept[0]), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PutOutputNotPutBack, testing::ValuesIn(kNotPutBackCases),
                         test_support::CaseName());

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
  Opened<Stage> make_stage(const OutputTarget& t, StagePlace p) override {
    return files_.make_stage(t, p);
  }
  Opened<SystemFile> make_kept_file(const OutputTarget& t, std::string& where) override {
    return files_.make_kept_file(t, where);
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
  ASSERT_FALSE(output->write(kNew).failed());
  EXPECT_FALSE(output->commit().failed());
  EXPECT_EQ(files.file("TSTLUVIC.TXT"), kNew);
  EXPECT_EQ(settling.looks, 4);

  ChangingName restless(files, -1);
  const auto start = std::chrono::steady_clock::now();
  OutputPlan plan = plan_output_file(restless, "TSTLUVIC.TXT");
  EXPECT_LT(std::chrono::steady_clock::now() - start, patience::kRenameThrough * 2);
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
