// Fuzz target: expand_line on any line and any run texts, against the eight passes written out
// plainly on std::string: each pass goes on after what it inserted, nothing past 255 survives.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "require.hpp"
#include "support/reference_expansion.hpp"
#include "text/expand_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  auto next_text = [&] {
    return ShortText(std::string_view(provider.ConsumeRandomLengthString(300)));
  };
  RunState state;
  for (ShortText& name : state.weekday_names) name = next_text();
  state.weekday = provider.ConsumeIntegralInRange<std::uint16_t>(0, 8);
  state.year = provider.ConsumeIntegral<std::uint16_t>();
  state.day = provider.ConsumeIntegral<std::uint16_t>();
  state.active_count = provider.ConsumeIntegral<std::uint64_t>();
  state.month_text = next_text();
  state.mail_calls = next_text();
  state.tagline = next_text();
  state.time_text = next_text();
  const std::string line = provider.ConsumeRemainingBytesAsString().substr(0, 255);

  const auto text = [](const ShortText& t) { return std::string(t.view()); };
  const std::string expected = reference::expand_line(
      line, {state.weekday < 7 ? text(state.weekday_names[state.weekday]) : "",
             std::to_string(state.year), std::to_string(state.day), text(state.month_text),
             std::to_string(state.active_count), text(state.mail_calls), text(state.tagline),
             text(state.time_text)});

  require(expand_line(ShortText(std::string_view(line)), state) == expected);
  return 0;
}
