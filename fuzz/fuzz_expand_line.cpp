// Fuzz target: expand_line on any line and any run texts, against the eight passes written out
// plainly on std::string: each pass goes on after what it inserted, nothing past 255 survives.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "require.hpp"
#include "run_values.hpp"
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
  fuzz_run_values(provider, state, next_text);
  const std::string line = provider.ConsumeRemainingBytesAsString().substr(0, 255);

  const std::string expected = reference::expand_line(line, reference::values_of(state));
  require(expand_line(ShortText(std::string_view(line)), state) == expected);
  return 0;
}
