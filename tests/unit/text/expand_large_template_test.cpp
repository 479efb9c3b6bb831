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
#include "unit/text/large_templates.hpp"

namespace luvic {
namespace {

class ExpandLargeTemplate
    : public testing::TestWithParam<std::tuple<TemplateShape, ValuesCase, std::size_t>> {};

TEST_P(ExpandLargeTemplate, GivesTheLinesOfThePlainRules) {
  const auto& [shape, values, chunk] = GetParam();
  FakePlatform fake;
  fake.files.add_file("LUVIC.TXT", shape.bytes);
  if (chunk != 0) fake.files.set_read_chunk(chunk);
  RunState state = state_for(values);
  state.input_name = state.typed_input_name = "LUVIC.TXT";
  state.output_name = state.typed_output_name = "TSTLUVIC.TXT";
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
