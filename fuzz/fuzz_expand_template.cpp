// Fuzz target: expand_template on any template, any run texts and reads cut at any size, against
// the text-file rules and the eight passes written out plainly.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "run_values.hpp"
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
  fuzz_run_values(provider, state, next_text);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  FakePlatform fake;
  fake.files.add_file("LUVIC.TXT", bytes);
  if (chunk > 0) fake.files.set_read_chunk(chunk);
  TextScreen screen;
  Console console(screen);
  Display display(screen, console, fake.terminal, fake.errors);
  state.input_name = state.typed_input_name = "LUVIC.TXT";
  state.output_name = state.typed_output_name = "TSTLUVIC.TXT";
  require(!expand_template(state, fake.files, screen, console, fake.speaker, display).run_ends());

  require(fake.files.file("TSTLUVIC.TXT") ==
          reference::expand_text(bytes, reference::values_of(state)));
  return 0;
}
