// Micro-benchmarks of the hot loops: template lines, whole templates (and the floor they are
// measured against), the text reader, the tagline count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/run_state.hpp"
#include "engine/block_reader.hpp"
#include "engine/block_writer.hpp"
#include "engine/expand_line_fast.hpp"
#include "engine/expand_lines.hpp"
#include "engine/marks_of.hpp"
#include "text/expand_text.hpp"

namespace luvic {
namespace {

using engine::BlockReader;
using engine::BlockWriter;
using engine::EngineValues;
using engine::LineCheckpoints;

// An input file over bytes in memory, so that only the reader's own work is measured.
class MemoryFile final : public InputFile {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}
  ReadResult read(std::span<std::uint8_t> into) override {
    std::size_t n = std::min(into.size(), bytes_.size() - at_);
    std::memcpy(into.data(), bytes_.data() + at_, n);
    at_ += n;
    return {n, {}};
  }
  FileError seek(std::uint64_t offset) override {
    at_ = std::min<std::size_t>(offset, bytes_.size());
    return {};
  }
  FileError close() override { return {}; }
  FileIdentity identity() override { return {}; }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// CR LF lines of 20 to 120 printable bytes, as tagline files and templates hold.
const std::string& text_lines() {
  static const std::string bytes = [] {
    std::string out;
    unsigned seed = 1;
    while (out.size() < (64u << 20)) {
      seed = seed * 1103515245 + 12345;
      out.append(20 + (seed >> 16) % 101, 'a' + (seed >> 8) % 26);
      out += "\r\n";
    }
    return out;
  }();
  return bytes;
}

RunState sample_state() {
  RunState state;
  state.weekday_names[0] = "Sunday";
  state.weekday = 0;
  state.year = 2026;
  state.day = 20;
  state.month_text = "December";
  state.active_count = 1048576;
  state.mail_calls = "DK1AB  PA3XYZ OE1KLM";
  state.tagline = "A tagline of a typical length, picked at random from the file";
  state.time_text = "08:15";
  return state;
}

void BM_ExpandLine(benchmark::State& run, const char* text) {
  const EngineValues values(sample_state());
  const ShortText line(text);
  char out[ShortText::kMaxLength + EngineValues::kSlack];
  for (auto _ : run) {
    benchmark::DoNotOptimize(engine::expand_line(line.view(), values, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_ExpandLine, three_variables,
                  "Good morning! Today is $d, $D $M $J and there are $A messages today");
BENCHMARK_CAPTURE(BM_ExpandLine, no_variable,
                  "An ordinary line of text of about eighty characters without any variable");

// An output that keeps nothing, so that only the expansion and the writer are measured.
class NullOutput final : public OutputFile {
 public:
  FileError write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return {};
  }
  FileError flush() override { return {}; }
  FileError commit() override { return {}; }
};

// Lines of about 80 bytes with two or three variables (as scripts/bench makes them), or none.
const std::string& template_lines(bool variables) {
  static const std::string with = [] {
    static constexpr const char* kVariables[] = {"$d", "$J", "$D", "$M", "$A", "$P", "$S", "$T"};
    std::string out;
    unsigned seed = 1;
    while (out.size() < (64u << 20)) {
      for (int v = 0, n = 2 + (seed >> 20) % 2; v < n; ++v) {
        seed = seed * 1103515245 + 12345;
        out.append(16 + (seed >> 16) % 16, 'a' + (seed >> 8) % 26);
        out += kVariables[(seed >> 12) % 8];
      }
      out += "\r\n";
    }
    return out;
  }();
  static const std::string without = text_lines();
  return variables ? with : without;
}

// A whole template expanded from the reader's blocks into the writer's, as a run does.
void BM_ExpandTemplate(benchmark::State& run, bool variables) {
  const EngineValues values(sample_state());
  const std::string& bytes = template_lines(variables);
  for (auto _ : run) {
    MemoryFile file(bytes);
    BlockReader reader(file);
    NullOutput output;
    BlockWriter writer(output);
    engine::expand_text(reader, values, writer);
    if (writer.finish().failed()) run.SkipWithError("the writer failed");
  }
  run.SetBytesProcessed(run.iterations() * bytes.size());
}
BENCHMARK_CAPTURE(BM_ExpandTemplate, two_or_three_variables, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpandTemplate, no_variable, false)->Unit(benchmark::kMillisecond);

// The same by the code of record, for scale: what the engine saves.
void BM_ExpandTemplateOfRecord(benchmark::State& run) {
  const RunState state = sample_state();
  const std::string& bytes = template_lines(true);
  for (auto _ : run) {
    MemoryFile file(bytes);
    NullOutput output;
    benchmark::DoNotOptimize(expand_text_of_record(file, state, output));
  }
  run.SetBytesProcessed(run.iterations() * bytes.size());
}
BENCHMARK(BM_ExpandTemplateOfRecord)->Unit(benchmark::kMillisecond);

// The floor the template expansion is measured against: the same template's "$" and CR found
// the same way, the text before each copied and each replaced by a value picked by the byte
// after it (CR LF for a CR), in the same steps of 16 bytes, and nothing else: no reader, no
// writer, no rule checked (line length, a "$" before a variable, a lone CR). The expansion
// cannot be much faster than this without finding its marks another way.
void BM_MarkLoopFloor(benchmark::State& run) {
  const EngineValues values(sample_state());
  struct Value {
    const char* bytes;
    std::size_t length;
  };
  static const char kLineEnd[64] = "\r\n";
  std::array<Value, 256> of;
  of.fill({kLineEnd, 2});
  for (int v = 0; v < 8; ++v) {
    of[static_cast<unsigned char>("dJDMAPST"[v])] = {values.padded[v].bytes,
                                                     values.padded[v].length};
  }
  std::string bytes = template_lines(true);
  const std::size_t size = bytes.size();
  bytes.append(64, '\0');
  constexpr std::size_t kBlock = 256 * 1024;
  auto block = std::make_unique<char[]>(kBlock + 1024);
  for (auto _ : run) {
    const char* const in = bytes.data();
    const char* copied = in;
    char* out = block.get();
    for (std::size_t chunk = 0; chunk < size; chunk += kMarkChunk) {
      for (std::uint64_t marks = marks_of(in + chunk); marks != 0; marks &= marks - 1) {
        const char* at = in + chunk + std::countr_zero(marks);
        std::memcpy(out, copied, 16);
        std::memcpy(out + 16, copied + 16, 16);
        for (std::size_t i = 32; i < static_cast<std::size_t>(at - copied); i += 16) {
          std::memcpy(out + i, copied + i, 16);
        }
        out += at - copied;
        const Value& value = of[static_cast<unsigned char>(*at == '\r' ? '\r' : at[1])];
        for (std::size_t i = 0; i < 64; i += 16) std::memcpy(out + i, value.bytes + i, 16);
        out += value.length;
        copied = at + 2;
        if (out >= block.get() + kBlock) out = block.get();
      }
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  run.SetBytesProcessed(run.iterations() * size);
}
BENCHMARK(BM_MarkLoopFloor)->Unit(benchmark::kMillisecond);

void BM_ReadLines(benchmark::State& run) {
  for (auto _ : run) {
    MemoryFile file(text_lines());
    BlockReader reader(file);
    while (!reader.ended()) benchmark::DoNotOptimize(reader.read_line_view());
  }
  run.SetBytesProcessed(run.iterations() * text_lines().size());
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_CountLines(benchmark::State& run) {
  for (auto _ : run) {
    MemoryFile file(text_lines());
    BlockReader reader(file);
    LineCheckpoints checkpoints;
    benchmark::DoNotOptimize(reader.count_lines(&checkpoints));
  }
  run.SetBytesProcessed(run.iterations() * text_lines().size());
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond);

// The alternative the count is measured against: the same bytes read into the same 128 KiB
// blocks, with one memchr per line (lines across a block's end are not joined: a floor).
void BM_CountLinesMemchrPerLine(benchmark::State& run) {
  constexpr std::size_t kBlock = 128 * 1024;
  auto block = std::make_unique<char[]>(kBlock);
  for (auto _ : run) {
    MemoryFile file(text_lines());
    std::size_t lines = 0;
    for (;;) {
      ReadResult got = file.read(std::span(reinterpret_cast<std::uint8_t*>(block.get()), kBlock));
      if (got.count == 0) break;
      const char* at = block.get();
      const char* end = at + got.count;
      while (const void* cr = std::memchr(at, '\r', end - at)) {
        at = static_cast<const char*>(cr) + 1;
        ++lines;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  run.SetBytesProcessed(run.iterations() * text_lines().size());
}
BENCHMARK(BM_CountLinesMemchrPerLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace luvic
