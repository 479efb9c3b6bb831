// Fuzz target: the speed engine's reader of DOS text files against the rules written out plainly,
// over reads cut at every size, with skips, counts, whole-line views and repositioning in any
// order.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "engine/block_reader.hpp"
#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "support/reference_lines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
  const int fail_read = provider.ConsumeIntegralInRange<int>(0, 40);
  std::vector<std::uint8_t> operations = provider.ConsumeBytes<std::uint8_t>(16);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  const std::vector<reference::ReferenceLine> lines = reference::reference_lines(bytes);

  FakeFileSystem files;
  files.add_file("F", bytes);
  if (chunk > 0) files.set_read_chunk(chunk);
  // A read error ends the text early; only the reader's own promises hold then.
  if (fail_read > 0 && fail_read <= 8) files.fail(FakeOperation::read, "F", fail_read);
  const bool exact = !(fail_read > 0 && fail_read <= 8);
  Opened<InputFile> file = files.open_text("F");
  require(file != nullptr);
  engine::BlockReader reader(*file);

  std::size_t next = 0;  // the reference line the reader stands at
  for (std::uint8_t operation : operations) {
    switch (operation % 6) {
      case 0: {
        ShortText line = reader.read_line_view();
        require(line.length() <= ShortText::kMaxLength);
        if (exact) require(line == (next < lines.size() ? lines[next].text : std::string()));
        if (next < lines.size()) ++next;
        break;
      }
      case 1: {
        std::uint64_t wanted = operation / 6 % 4;
        std::uint64_t skipped = reader.skip_lines(wanted);
        std::uint64_t left = lines.size() - next;
        if (exact) require(skipped == std::min(wanted, left));
        next += std::min(wanted, left);
        break;
      }
      case 2: {
        engine::BlockReader::LineCount count = reader.count_lines();
        if (exact) {
          require(count.lines == lines.size() - next);
          if (count.lines > 0) require(count.last_line_start == lines.back().start);
        }
        next = lines.size();
        break;
      }
      case 3: {
        std::size_t target = lines.empty() ? 0 : operation / 6 % lines.size();
        require(reader.seek(lines.empty() ? 0 : lines[target].start));
        next = target;
        break;
      }
      case 4:
        if (exact) require(reader.ended() == (next == lines.size()));
        break;
      case 5: {
        // Whole lines at once: the same lines, each with its line end.
        const std::string_view view = reader.read_lines_view();
        require(view.empty() || view.back() == '\r' || view.ends_with("\r\n"));
        for (const reference::ReferenceLine& line : reference::reference_lines(view)) {
          if (exact) require(next < lines.size() && line.text == lines[next].text);
          ++next;
        }
        if (!exact) next = std::min(next, lines.size());
        break;
      }
    }
  }
  // Whatever came before, reading on must come to the end of the text.
  for (std::size_t guard = 0; !reader.ended(); ++guard) {
    require(guard <= lines.size());
    ShortText line = reader.read_line_view();
    if (exact) require(next < lines.size() && line == lines[next].text);
    ++next;
  }
  require(reader.read_line_view().empty());
  return 0;
}
