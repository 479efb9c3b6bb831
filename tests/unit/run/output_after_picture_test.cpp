// OutputAfterPicture: standard output's first byte comes after the picture's last paint.
#include "run/output_after_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "support/terminal_emulator.hpp"

namespace luvic {
namespace {

using test_support::TerminalEmulator;

// An output beside the fake terminal: each write notes how many bytes the terminal had by then.
class NotingOutput final : public OutputFile {
 public:
  NotingOutput(const FakeTerminal& terminal, std::vector<std::size_t>& notes)
      : terminal_(terminal), notes_(notes) {}
  FileError write(std::string_view) override {
    notes_.push_back(terminal_.written.size());
    return {};
  }
  FileError flush() override { return {}; }
  FileError commit() override { return {}; }

 private:
  const FakeTerminal& terminal_;
  std::vector<std::size_t>& notes_;
};

// Files whose every output is a NotingOutput.
class NotingFiles final : public FileSystem {
 public:
  explicit NotingFiles(const FakeTerminal& terminal) : terminal_(terminal) {}
  Opened<InputFile> open_text(std::string_view) override { return nullptr; }
  Opened<RecordFile> open_records(std::string_view) override { return nullptr; }
  Opened<OutputFile> create_output(std::string_view, FileIdentity) override {
    return std::make_unique<NotingOutput>(terminal_, notes);
  }
  std::string locate(std::string_view) override { return {}; }
  OutputPlan plan_output(std::string_view) override { return {}; }

  std::vector<std::size_t> notes;

 private:
  const FakeTerminal& terminal_;
};

class OutputAfterPictureTest : public ::testing::Test {
 protected:
  OutputAfterPictureTest() : console_(screen_, 7, {1, 1}), files_(terminal_) {
    terminal_.is_present = true;
    console_.message_line("  the picture");
    console_.move_cursor(40, 9);
  }

  // Writes twice to the output `name` and commits it, then ends the run's display.
  void write_and_finish(std::string_view name) {
    Display display(screen_, console_, terminal_, errors_);
    OutputAfterPicture files(files_, display);
    Opened<OutputFile> output = files.create_output(name, {});
    ASSERT_TRUE(output);
    ASSERT_FALSE(output->write("first\r\n").failed());
    ASSERT_FALSE(output->write("second\r\n").failed());
    ASSERT_FALSE(output->commit().failed());
    display.finish();
  }

  TextScreen screen_;
  Console console_;
  FakeTerminal terminal_;
  FakeErrorStream errors_;
  NotingFiles files_;
};

TEST_F(OutputAfterPictureTest, StandardOutputComesAfterTheLastPaintBelowThePicture) {
  write_and_finish("");
  ASSERT_EQ(files_.notes.size(), 2u);
  EXPECT_EQ(files_.notes[0], terminal_.written.size()) << "nothing painted after the text";
  TerminalEmulator shown(25, 80);
  shown.feed(terminal_.written);
  EXPECT_EQ(shown.problems(), std::vector<std::string>{});
  EXPECT_EQ(shown.at(2, 0).glyph, "t");
  EXPECT_EQ(shown.cursor_row(), 2) << "below the picture, not at the console's cursor";
  EXPECT_EQ(shown.cursor_column(), 1);
}

// A file's bytes reach no terminal: the picture is painted once, at the end, as ever.
TEST_F(OutputAfterPictureTest, NamedOutputLeavesThePaintAtTheEnd) {
  write_and_finish("TSTLUVIC.TXT");
  EXPECT_EQ(files_.notes, (std::vector<std::size_t>{0, 0}));
  EXPECT_NE(terminal_.written, "");
}

}  // namespace
}  // namespace luvic
