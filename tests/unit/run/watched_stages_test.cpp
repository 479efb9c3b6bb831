// The stages --check watches: every line they read seen once, and what they give unwatched.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/read_configuration.hpp"
#include "host/pick_tagline.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"
#include "support/reference_lines.hpp"
#include "text/expand_template.hpp"

namespace luvic {
namespace {

using Numbered = std::vector<std::pair<std::uint64_t, std::string>>;

class SeenLines final : public LineWatch {
 public:
  void line(std::uint64_t number, std::string_view text) override {
    lines.emplace_back(number, std::string(text));
  }
  Numbered lines;
};

// The first `count` lines of `bytes` by the plain rules, numbered from 1.
Numbered numbered(const std::string& bytes, std::size_t count = SIZE_MAX) {
  Numbered lines;
  for (const reference::ReferenceLine& line : reference::reference_lines(bytes)) {
    if (lines.size() == count) break;
    lines.emplace_back(lines.size() + 1, line.text);
  }
  return lines;
}

struct TextCase {
  const char* name;
  std::string bytes;
};

const std::string k300 = std::string(255, 'a') + std::string(45, 'b');

const TextCase kTexts[] = {
    {"CrLfLines", "A\r\nB $D\r\nC\r\n"},
    {"LineFeedsAloneMakeOneLine", "A\nB\nC\n"},
    {"LongLineIsSeenAsItsFirst255", k300 + "\r\nB\r\n"},
    {"Byte26EndsTheText", "A\r\nB\032C\r\n"},
    {"LastLineWithoutLineEnd", "A\r\nB"},
    {"EmptyText", ""},
    {"EmptyLines", "\r\n\r\n"},
};

class WatchedStage : public testing::TestWithParam<TextCase> {
 protected:
  // Reads hand out a few bytes at a time, so that lines cross the reader's refills.
  void add(FakeFileSystem& files, const std::string& name) {
    files.set_read_chunk(3);
    files.add_file(name, GetParam().bytes);
  }
};

TEST_P(WatchedStage, PickTaglineSeesEveryLineAndDrawsAsUnwatched) {
  for (std::uint64_t draw : {0, 1}) {
    FakePlatform plain;
    FakePlatform watched;
    add(plain.files, "TAGS.TXT");
    add(watched.files, "TAGS.TXT");
    plain.random.draws = watched.random.draws = {draw};
    RunState plain_state;
    RunState watched_state;
    plain_state.tagline_file = watched_state.tagline_file = "TAGS.TXT";
    SeenLines seen;
    const std::uint64_t plain_count = pick_tagline(plain_state, plain.files, plain.random);
    EXPECT_EQ(pick_tagline(watched_state, watched.files, watched.random, &seen), plain_count);
    EXPECT_EQ(plain_count, numbered(GetParam().bytes).size());
    EXPECT_EQ(watched_state.tagline, plain_state.tagline) << "draw " << draw;
    EXPECT_EQ(watched.random.asked, plain.random.asked);
    EXPECT_EQ(seen.lines, numbered(GetParam().bytes)) << "draw " << draw;
  }
}

TEST_P(WatchedStage, ExpandTemplateSeesEveryLineAndWritesTheSameOutput) {
  std::vector<std::optional<std::string>> outputs;
  for (const bool watch : {false, true}) {
    FakePlatform fake;
    add(fake.files, "LUVIC.TXT");
    TextScreen screen;
    Console console(screen);
    Display display(screen, console, fake.terminal, fake.errors);
    RunState state;
    state.input_name = state.typed_input_name = "LUVIC.TXT";
    state.output_name = state.typed_output_name = "TSTLUVIC.TXT";
    state.day = 5;
    SeenLines seen;
    EXPECT_FALSE(expand_template(state, fake.files, screen, console, fake.speaker, display,
                                 watch ? &seen : nullptr)
                     .run_ends());
    outputs.push_back(fake.files.file("TSTLUVIC.TXT"));
    EXPECT_EQ(seen.lines, watch ? numbered(GetParam().bytes) : Numbered{});
  }
  EXPECT_EQ(outputs[1], outputs[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchedStage, testing::ValuesIn(kTexts), test_support::CaseName());

// LUVIC.CFG is read up to its last item, and no further: the lines after it are nobody's.
TEST(WatchedConfiguration, SeesTheLinesUpToTheLastItemAndReadsAsUnwatched) {
  const std::string items = test_support::Configuration{}.text();
  for (const std::string& text :
       {items + "notes\r\nmore notes\r\n", items.substr(0, items.size() / 2)}) {
    FakeFileSystem files;
    files.add_file("LUVIC.CFG", text);
    TextScreen screen;
    Console console(screen);
    RunState plain;
    RunState watched;
    ConfigurationLines lines;
    SeenLines seen;
    EXPECT_FALSE(read_configuration(plain, files, console).run_ends());
    EXPECT_FALSE(read_configuration(watched, files, console, &lines, &seen).run_ends());
    EXPECT_EQ(watched.weekday_names, plain.weekday_names);
    EXPECT_EQ(watched.month_names, plain.month_names);
    EXPECT_EQ(watched.tagline_file, plain.tagline_file);
    // Where the text ends before the tagline file, every line was read.
    EXPECT_EQ(seen.lines, numbered(text, lines.tagline_file == 0 ? SIZE_MAX : lines.tagline_file));
  }
}

}  // namespace
}  // namespace luvic
