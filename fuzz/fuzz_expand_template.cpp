// Fuzz target: expand_template on any template, any run texts and reads cut at any size, against
// the text-file rules and the eight passes written out plainly.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "support/reference_expansion.hpp"
#include "text/expand_template.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
  // Short texts most of the time, so that most lines take the quick ways.
  auto next_text = [&] {
    const std::size_t longest = provider.ConsumeBool() ? 300 : 12;
    return ShortText(std::string_view(provider.ConsumeRandomLengthString(longest)));
  };
  RunState state;
  state.weekday = provider.ConsumeIntegralInRange<std::uint16_t>(0, 6);
  state.weekday_names[state.weekday] = next_text();
  state.year = provider.ConsumeIntegral<std::uint16_t>();
  state.day = provider.ConsumeIntegral<std::uint16_t>();
  state.active_count = provider.ConsumeIntegral<std::uint64_t>();
  state.month_text = next_text();
  state.mail_calls = next_text();
  state.tagline = next_text();
  state.time_text = next_text();
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  FakePlatform fake;
  fake.files.add_file("LUVIC.TXT", bytes);
  if (chunk > 0) fake.files.set_read_chunk(chunk);
  TextScreen screen;
  Console console(screen);
  Display display(screen, console, fake.terminal, fake.errors);
  state.input_name = state.typed_input_name = "LUVIC.TXT";
  state.output_name = state.typed_output_name = "TSTLUVIC.TXT";
  require(expand_template(state, fake.files, console, display) == ExpandResult::done);

  const auto text = [](const ShortText& t) { return std::string(t.view()); };
  const reference::ExpansionValues values = {text(state.weekday_names[state.weekday]),
                                             std::to_string(state.year),
                                             std::to_string(state.day),
                                             text(state.month_text),
                                             std::to_string(state.active_count),
                                             text(state.mail_calls),
                                             text(state.tagline),
                                             text(state.time_text)};
  require(fake.files.file("TSTLUVIC.TXT") == reference::expand_text(bytes, values));
  return 0;
}
