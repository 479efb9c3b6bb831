// Fuzz target: pick_tagline on any tagline file and any draw, against the lines written out
// plainly: a draw of k picks line k, a draw of 0 the last line, an empty file changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include "host/pick_tagline.hpp"
#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "support/reference_lines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
  const std::uint64_t draw = provider.ConsumeIntegral<std::uint16_t>();
  const int fault = provider.ConsumeIntegralInRange<int>(0, 15);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  const std::vector<reference::ReferenceLine> lines = reference::reference_lines(bytes);

  FakeFileSystem files;
  files.add_file("TAGS.TXT", bytes);
  if (chunk > 0) files.set_read_chunk(chunk);
  // A failing second open, read or close: the run must still go on with some tagline.
  const bool faulty = fault >= 1 && fault <= 6;
  if (faulty) files.fail(fault <= 2 ? FakeOperation::open : FakeOperation::read, fault % 3 + 1);
  FakeRandom random;
  random.draws.push_back(draw);
  RunState state;
  state.tagline_file = "TAGS.TXT";
  state.tagline = "before";
  pick_tagline(state, files, random);

  require(files.file("TAGS.TXT") == bytes);
  if (faulty) return 0;
  require(random.asked.size() == (lines.empty() ? 0 : 1));
  if (lines.empty()) {
    require(state.tagline == std::string_view("before"));
    return 0;
  }
  require(random.asked[0] == lines.size());
  const std::uint64_t r = std::min<std::uint64_t>(draw, lines.size() - 1);
  require(state.tagline == (r == 0 ? lines.back().text : lines[r - 1].text));
  return 0;
}
