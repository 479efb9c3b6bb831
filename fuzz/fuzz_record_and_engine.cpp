// Fuzz target: the speed engine against the code of record on the same bytes, which must give
// the same output: a template with any run texts, read in cuts of any size; and the same bytes
// as a tagline file: the count, the line at a drawn number and the last line.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "engine/tagline_lines.hpp"
#include "host/pick_tagline.hpp"
#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "run_values.hpp"
#include "text/expand_text.hpp"

namespace luvic {
namespace {

template <typename Expand>
std::string output_of(Expand expand, FakeFileSystem& files, const RunState& state) {
  Opened<InputFile> input = files.open_text("LUVIC.TXT");
  Opened<OutputFile> output = files.create_output("TSTLUVIC.TXT");
  require(input && output);
  require(!expand(*input, state, *output).failed());
  return files.file("TSTLUVIC.TXT").value_or("");
}

void require_same_taglines(FakeFileSystem& files, std::uint64_t draw) {
  const TaglineCount record = count_taglines(*files.open_text("LUVIC.TXT"));
  const engine::TaglineCount fast = engine::count_taglines(*files.open_text("LUVIC.TXT"));
  require(fast.lines == record.lines);
  require(fast.last_line == record.last_line);
  if (record.lines == 0) return;
  const std::uint64_t k = 1 + draw % (record.lines + 1);  // a line past the end too
  require(engine::tagline_number(*files.open_text("LUVIC.TXT"), k, fast.checkpoints) ==
          tagline_number(*files.open_text("LUVIC.TXT"), k));
}

}  // namespace
}  // namespace luvic

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
  const std::uint64_t draw = provider.ConsumeIntegral<std::uint16_t>();
  // Short texts most of the time, so that most lines take the engine's shortcuts.
  auto next_text = [&] {
    const std::size_t longest = provider.ConsumeBool() ? 300 : 12;
    return ShortText(std::string_view(provider.ConsumeRandomLengthString(longest)));
  };
  RunState state;
  state.weekday = provider.ConsumeIntegralInRange<std::uint16_t>(0, 7);
  if (state.weekday < 7) state.weekday_names[state.weekday] = next_text();
  fuzz_run_values(provider, state, next_text);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  FakeFileSystem files;
  files.add_file("LUVIC.TXT", bytes);
  if (chunk > 0) files.set_read_chunk(chunk);
  require(output_of(expand_text_of_record, files, state) ==
          output_of(expand_text_by_engine, files, state));
  require_same_taglines(files, draw);
  return 0;
}
