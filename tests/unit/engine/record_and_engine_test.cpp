// The speed engine against the code of record, byte for byte, over every template the tests use:
// the examples', the small ones of the behaviour tests and the end-to-end tests, the large
// generated ones; expanded with every set of run texts, read whole and in cut reads; and each
// of them as a tagline file too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/tagline_lines.hpp"
#include "host/pick_tagline.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/process.hpp"
#include "text/expand_text.hpp"
#include "unit/text/large_templates.hpp"
#include "unit/text/template_cases.hpp"

namespace luvic {
namespace {

struct NamedTemplate {
  std::string name;
  std::string bytes;
};

std::string example_template() {
  std::ifstream file(test_support::examples_directory() / "LUVIC.TXT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every template of the test suite, in one table.
std::vector<NamedTemplate> every_template() {
  std::vector<NamedTemplate> all = {
      {"Examples", example_template()},
      // The end-to-end tests' own.
      {"CountAndMail", "Count $A\r\nMail $P\r\n"},
      {"EveryDateVariable", "d=$d D=$D M=$M J=$J T=$T S=$S\r\n"},
      {"MessagesMailTagline", "Messages: $A\r\nMail for: $P\r\nTagline: $S\r\nThe end.\r\n"},
      {"Bracketed", "[$S][$d][$M]\r\n$A [$P]\r\n"},
      {"Utf8WithLinuxLineEnds", "M\xC3\xA4rz $A\nnext\n"},
      // The fuzz target's seed of every kind of line.
      {"FuzzSeedLines",
       "plain\r\nplain\r$D$J\r\n$$d\n$T\r" + std::string(300, ' ') + "$A\r\n\x1a" + "after"},
  };
  for (const TemplateCase& c : kTemplateCases) all.push_back({c.name, c.template_bytes});
  for (const TemplateShape& shape : kShapes) all.push_back({shape.name, shape.bytes});
  return all;
}

// The output `expand` makes of `bytes` on the fake, read `chunk` bytes at a time (0: whole).
template <typename Expand>
std::string output_of(Expand expand, const std::string& bytes, std::size_t chunk,
                      const RunState& state) {
  FakeFileSystem files;
  files.add_file("LUVIC.TXT", bytes);
  if (chunk != 0) files.set_read_chunk(chunk);
  Opened<InputFile> input = files.open_text("LUVIC.TXT");
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  EXPECT_FALSE(expand(*input, state, *output).failed());
  return files.file("TSTLUVIC.TXT").value_or("(no output)");
}

// Where two texts first differ, with what stands around it.
testing::AssertionResult same_bytes(const std::string& record, const std::string& engine) {
  if (record == engine) return testing::AssertionSuccess();
  const std::size_t at =
      std::mismatch(record.begin(), record.end(), engine.begin(), engine.end()).first -
      record.begin();
  const std::size_t from = at < 40 ? 0 : at - 40;
  return testing::AssertionFailure()
         << "first difference at byte " << at << " of " << record.size() << " (record) and "
         << engine.size()
         << " (engine)\n  record: " << testing::PrintToString(record.substr(from, 80))
         << "\n  engine: " << testing::PrintToString(engine.substr(from, 80));
}

TEST(RecordAndEngine, ExpandEveryTemplateToTheSameBytes) {
  for (const NamedTemplate& t : every_template()) {
    for (const ValuesCase& values : kValuesCases) {
      // One-byte reads put a block's end after every byte; too slow for the large ones.
      for (std::size_t chunk : {0, 1, 1000, 4099}) {
        if (chunk == 1 && t.bytes.size() > 4096) continue;
        SCOPED_TRACE(t.name + " with " + values.name + ", reads of " + std::to_string(chunk));
        const RunState state = state_for(values);
        ASSERT_TRUE(same_bytes(output_of(expand_text_of_record, t.bytes, chunk, state),
                               output_of(expand_text_by_engine, t.bytes, chunk, state)));
      }
    }
  }
}

TEST(RecordAndEngine, CountAndPickEveryTemplateAsATaglineFileAlike) {
  for (const NamedTemplate& t : every_template()) {
    for (std::size_t chunk : {0, 1, 4099}) {
      if (chunk == 1 && t.bytes.size() > 4096) continue;
      SCOPED_TRACE(t.name + ", reads of " + std::to_string(chunk));
      FakeFileSystem files;
      files.add_file("TAGS.TXT", t.bytes);
      if (chunk != 0) files.set_read_chunk(chunk);
      const TaglineCount record = count_taglines(*files.open_text("TAGS.TXT"));
      const engine::TaglineCount fast = engine::count_taglines(*files.open_text("TAGS.TXT"));
      ASSERT_EQ(fast.lines, record.lines);
      ASSERT_EQ(fast.last_line.view(), record.last_line.view());
      // The first lines, the last ones and a spread between.
      const std::uint64_t step = std::max<std::uint64_t>(1, record.lines / 40);
      for (std::uint64_t k = 1; k <= record.lines + 1;
           k += k < 20 || k + 20 > record.lines ? 1 : step) {
        ASSERT_EQ(engine::tagline_number(*files.open_text("TAGS.TXT"), k, fast.checkpoints).view(),
                  tagline_number(*files.open_text("TAGS.TXT"), k).view())
            << "line " << k;
      }
    }
  }
}

}  // namespace
}  // namespace luvic
