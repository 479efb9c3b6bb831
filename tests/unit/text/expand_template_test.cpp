// expand_template on the fake platform: line ends, the end of the text, and every failure.
#include "text/expand_template.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "unit/text/template_cases.hpp"

namespace luvic {
namespace {

using namespace std::string_literals;

// Templates are expanded on a fake platform, and the tests check the result code, the output file
// and the lines shown on the console. The fixture sets the names and the state; a test then adds
// files or schedules failures, and must do so before it calls expand(). The template is opened
// once as a probe and again for reading, with the output created before the first read. A failed
// probe gives template_missing, while later failures give run_ended and leave a previous output as
// it was.
const char kIoError[] = "\xFE  I/O error!...";

class ExpandTemplateTest : public testing::Test {
 protected:
  ExpandTemplateTest() {
    name_files("LUVIC.TXT", "TSTLUVIC.TXT");
    state_.day = 5;
    console_.move_cursor(1, 24);
  }
  StageOutcome expand() {
    return expand_template(state_, fake_.files, screen_, console_, fake_.speaker, display_);
  }
  // The names as the command line gives them, typed in capitals.
  void name_files(const char* input, const char* output) {
    state_.input_name = state_.typed_input_name = input;
    state_.output_name = state_.typed_output_name = output;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    for (const ShortText& line : console_.plain_log()) lines.emplace_back(line.view());
    return lines;
  }
  // The template's ending: the notice, in the plain log without a terminal, and its tone.
  bool not_found_shown() const {
    return messages() == std::vector<std::string>{"Inputfile  : LUVIC.TXT NOT found!!!"} &&
           !fake_.speaker.events.empty();
  }
  bool output_was_opened() const {
    for (const std::string& event : fake_.files.events()) {
      if (event == "open TSTLUVIC.TXT") return true;
    }
    return false;
  }

  // Members are constructed in declaration order. The console takes the screen, and the display
  // takes the screen, the console and parts of the fake platform, so those must stay above their
  // users.
  FakePlatform fake_;
  TextScreen screen_;
  Console console_{screen_};
  Display display_{screen_, console_, fake_.terminal, fake_.errors};
  RunState state_;
};

class ExpandTemplateLines : public ExpandTemplateTest,
                            public testing::WithParamInterface<TemplateCase> {};

TEST_P(ExpandTemplateLines, WritesEveryLineWithCrLf) {
  fake_.files.add_file("LUVIC.TXT", GetParam().template_bytes);
  fake_.files.add_file("TSTLUVIC.TXT", "previous output");
  state_.tagline = ShortText(GetParam().tagline);
  EXPECT_FALSE(expand().run_ends());
  EXPECT_EQ(fake_.files.file("TSTLUVIC.TXT"), GetParam().output);
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandTemplateLines, testing::ValuesIn(kTemplateCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ExpandTemplateTest, MissingTemplateLeavesTheOutputUntouched) {
  fake_.files.add_file("TSTLUVIC.TXT", "previous output");
  const StageOutcome outcome = expand();
  EXPECT_TRUE(outcome.run_ends());
  EXPECT_EQ(outcome.reason().kind, FileErrorKind::not_found);
  EXPECT_EQ(fake_.files.file("TSTLUVIC.TXT"), "previous output");
  EXPECT_FALSE(output_was_opened());
  EXPECT_TRUE(not_found_shown());
}

TEST_F(ExpandTemplateTest, TemplateThatIsADirectoryIsMissing) {
  fake_.files.add_directory("LUVIC.TXT");
  EXPECT_TRUE(expand().run_ends());
  EXPECT_FALSE(output_was_opened());
  EXPECT_TRUE(not_found_shown());
}

TEST_F(ExpandTemplateTest, ProbeThatCannotBeClosedIsMissing) {
  fake_.files.add_file("LUVIC.TXT", "A\r\n");
  fake_.files.fail(FakeOperation::close, "LUVIC.TXT", 1);
  const StageOutcome outcome = expand();
  EXPECT_TRUE(outcome.run_ends());
  EXPECT_EQ(outcome.reason().path, "LUVIC.TXT") << "the close's own reason";
  EXPECT_FALSE(output_was_opened());
  EXPECT_TRUE(not_found_shown());
}

TEST_F(ExpandTemplateTest, TemplateOpeningOnlyAtTheProbeEndsTheRunSilently) {
  fake_.files.add_file("LUVIC.TXT", "A\r\n");
  fake_.files.fail(FakeOperation::open, "LUVIC.TXT", 2);
  EXPECT_TRUE(expand().run_ends());
  EXPECT_EQ(fake_.files.file("TSTLUVIC.TXT"), std::nullopt);
  EXPECT_FALSE(output_was_opened());
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(fake_.speaker.events.empty()) << "no tone";
}

class ExpandTemplateCreation : public ExpandTemplateTest,
                               public testing::WithParamInterface<bool> {};

TEST_P(ExpandTemplateCreation, FailureShowsTheIoErrorAndReadsNothing) {
  fake_.files.add_file("LUVIC.TXT", "A\r\n");
  if (GetParam()) {
    fake_.files.add_file("TSTLUVIC.TXT", "previous output");
    fake_.files.make_read_only("TSTLUVIC.TXT");
  } else {
    fake_.files.add_directory("TSTLUVIC.TXT");
  }
  EXPECT_TRUE(expand().run_ends());
  EXPECT_EQ(messages(), (std::vector<std::string>{kIoError, ""}));
  EXPECT_EQ(console_.cursor(), (CursorPosition{1, 25})) << "the second line end scrolls";
  EXPECT_EQ(fake_.files.count(FakeOperation::read), 0);
  if (GetParam()) {
    EXPECT_EQ(fake_.files.file("TSTLUVIC.TXT"), "previous output");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandTemplateCreation, testing::Bool(), [](const auto& info) {
  return info.param ? "ReadOnlyFile" : "Directory";
});

struct LateFailureCase {
  const char* name;
  FakeOperation operation;
  const char* file;
  // Counted from 1 for the given operation on the given file, so 2 lets the first write succeed.
  int occurrence;
};

class ExpandTemplateLateFailure : public ExpandTemplateTest,
                                  public testing::WithParamInterface<LateFailureCase> {};

TEST_P(ExpandTemplateLateFailure, ShowsTheIoErrorAndKeepsThePreviousOutput) {
  // Long enough that the output reaches the file in more than one block.
  std::string lines;
  for (int i = 0; i < 4000; ++i) lines += std::string(200, 'x') + "\r\n";
  fake_.files.add_file("LUVIC.TXT", lines);
  fake_.files.add_file("TSTLUVIC.TXT", "previous output");
  fake_.files.fail(GetParam().operation, GetParam().file, GetParam().occurrence);
  const StageOutcome outcome = expand();
  EXPECT_TRUE(outcome.run_ends());
  EXPECT_EQ(messages(), (std::vector<std::string>{kIoError, ""}));
  // The failed operation's own reason, for the log and the set-up check.
  EXPECT_TRUE(outcome.reason().failed());
  EXPECT_EQ(outcome.reason().path, GetParam().file);
  EXPECT_EQ(console_.reason_line().find("luvic: " + std::string(GetParam().file) + ": "), 0u)
      << console_.reason_line();
  EXPECT_EQ(fake_.files.file("TSTLUVIC.TXT"), "previous output");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTemplateLateFailure,
    testing::Values(LateFailureCase{"TemplateRead", FakeOperation::read, "LUVIC.TXT", 1},
                    LateFailureCase{"FirstWrite", FakeOperation::write, "TSTLUVIC.TXT", 1},
                    LateFailureCase{"SecondWrite", FakeOperation::write, "TSTLUVIC.TXT", 2},
                    LateFailureCase{"Flush", FakeOperation::flush, "TSTLUVIC.TXT", 1},
                    LateFailureCase{"OutputClose", FakeOperation::close, "TSTLUVIC.TXT", 1},
                    LateFailureCase{"Rename", FakeOperation::rename, "TSTLUVIC.TXT", 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ExpandTemplateTest, EmptyNamesAreStandardInputAndOutput) {
  name_files("", "");
  fake_.files.set_standard_input("X$D\rY\032Z");
  EXPECT_FALSE(expand().run_ends());
  EXPECT_EQ(fake_.files.standard_output(), "X5\r\nY\r\n");
  EXPECT_EQ(fake_.files.events().front(), "open <stdin>");
}

TEST_F(ExpandTemplateTest, TemplateThatIsItsOwnOutputIsReadWhole) {
  name_files("LUVIC.TXT", "LUVIC.TXT");
  fake_.files.add_file("LUVIC.TXT", "A$D\r\nB\r\n");
  EXPECT_FALSE(expand().run_ends());
  EXPECT_EQ(fake_.files.file("LUVIC.TXT"), "A5\r\nB\r\n");
}

}  // namespace
}  // namespace luvic
