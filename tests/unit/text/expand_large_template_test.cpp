// expand_template on large generated templates, read in blocks and cut reads, against the
// text-file rules and the eight passes written out plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/reference_expansion.hpp"
#include "text/expand_template.hpp"

namespace luvic {
namespace {

// A template made of lines built from `pieces`, each ended by one of `line_ends`, until it
// holds `bytes` bytes.
std::string make_template(std::size_t bytes, const std::vector<std::string>& pieces,
                          const std::vector<std::string>& line_ends, std::size_t pieces_a_line) {
  std::mt19937 random(7);
  std::string text;
  while (text.size() < bytes) {
    for (std::size_t n = random() % (pieces_a_line + 1); n > 0; --n) {
      text += pieces[random() % pieces.size()];
    }
    text += line_ends[random() % line_ends.size()];
  }
  return text;
}

struct ValuesCase {
  const char* name;
  std::string weekday;
  std::string month;
  std::string tagline;
};

const ValuesCase kValuesCases[] = {
    {"PlainValues", "Sunday", "December", "A tagline"},
    {"EmptyValues", "", "", ""},
    {"LongValues", std::string(70, 'w'), "M", std::string(200, 't')},
    // A "$" in a value leaves only the eight passes themselves to give the result.
    {"ValuesHoldingDollars", "Sun$", "$T", "$S"},
};

struct TemplateShape {
  const char* name;
  std::string bytes;
};

const std::string kPlain = "Text of a line without variables, box \xC4\xC4 and tab \t. ";
const std::string k300(300, 'x');

const TemplateShape kShapes[] = {
    // Plain lines go out in spans longer than the output's blocks.
    {"PlainCrLfLines", make_template(1 << 20, {kPlain, "abc "}, {"\r\n"}, 4)},
    {"PlainLinesEndedByCrAlone", make_template(300000, {kPlain}, {"\r", "\r\n"}, 3)},
    {"LinesWithVariables",
     make_template(1 << 20, {"$d", "$J", "$D", "$M", "$A", "$P", "$S", "$T", "words ", kPlain},
                   {"\r\n"}, 6)},
    // Lines past 255 characters, a lone LF, "$" before a variable, before a line end and at
    // the end of a line, a line the values make too long, and empty lines.
    {"EveryKindOfLine",
     make_template(700000,
                   {"$d", "$S", "$T", "$$d", "$", "$$", "$\r", "T", "\n", k300, kPlain, "$M$M$M"},
                   {"\r\n", "\r", "\r\n\r\n", "\r\r\n"}, 5)},
    {"ByteTwentySixEndsTheText",
     make_template(400000, {"$D", kPlain}, {"\r\n"}, 3) + "$D\x1a" + "after\r\n"},
    {"LastLineWithoutLineEnd", make_template(300000, {"$J", kPlain}, {"\r\n"}, 3) + "$J end"},
};

class ExpandLargeTemplate
    : public testing::TestWithParam<std::tuple<TemplateShape, ValuesCase, std::size_t>> {};

TEST_P(ExpandLargeTemplate, GivesTheLinesOfThePlainRules) {
  const auto& [shape, values, chunk] = GetParam();
  FakePlatform fake;
  fake.files.add_file("LUVIC.TXT", shape.bytes);
  if (chunk != 0) fake.files.set_read_chunk(chunk);
  RunState state;
  state.input_name = state.typed_input_name = "LUVIC.TXT";
  state.output_name = state.typed_output_name = "TSTLUVIC.TXT";
  state.weekday = 3;
  state.weekday_names[3] = ShortText(values.weekday);
  state.month_text = ShortText(values.month);
  state.tagline = ShortText(values.tagline);
  state.year = 2026;
  state.day = 21;
  state.active_count = 1048576;
  state.mail_calls = "DK1AB PA3XYZ";
  state.time_text = "08:15";
  TextScreen screen;
  Console console(screen);
  Display display(screen, console, fake.terminal, fake.errors);
  ASSERT_FALSE(
      expand_template(state, fake.files, screen, console, fake.speaker, display).run_ends());

  const std::string expected =
      reference::expand_text(shape.bytes, {values.weekday, "2026", "21", values.month, "1048576",
                                           "DK1AB PA3XYZ", values.tagline, "08:15"});
  const std::optional<std::string> output = fake.files.file("TSTLUVIC.TXT");
  ASSERT_TRUE(output.has_value());
  // Where the texts first differ, rather than two large texts.
  const std::size_t at =
      std::mismatch(output->begin(), output->end(), expected.begin(), expected.end()).first -
      output->begin();
  const std::size_t from = at < 200 ? 0 : at - 200;
  EXPECT_EQ(output->substr(from, 400), expected.substr(from, 400)) << "first difference at " << at;
  EXPECT_EQ(output->size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandLargeTemplate,
                         testing::Combine(testing::ValuesIn(kShapes),
                                          testing::ValuesIn(kValuesCases),
                                          testing::Values(0, 1000, 4099)),
                         [](const auto& info) {
                           const std::size_t chunk = std::get<2>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name + "_" +
                                  (chunk == 0 ? "whole" : std::to_string(chunk));
                         });

}  // namespace
}  // namespace luvic
