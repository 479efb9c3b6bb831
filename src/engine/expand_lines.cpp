// expand_lines: one scan over the block for line ends and "$"; lines without a variable are
// copied in spans as long as they come, lines with simple ones are made in one pass, and every
// other line takes expand_line.
#include "engine/expand_lines.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/marks_of.hpp"

namespace luvic::engine {

namespace {

constexpr std::size_t kMax = ShortText::kMaxLength;
static_assert(BlockReader::kLinesSlack >= kMarkChunk);
// A value's first 64 bytes are copied in one go, a line part's first 32.
static_assert(BlockWriter::kRoomSlack >= 64 && EngineValues::kSlack >= 16);
static_assert(BlockWriter::kRoomSlack >= EngineValues::kSlack);

// Copies in fixed steps for the usual sizes, where both sides have the slack for them: a part
// of a line (most are shorter than 32 bytes) and a value (most have at most 64).
inline void copy_part(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, 16);
  std::memcpy(to + 16, from + 16, 16);
  for (std::size_t i = 32; i < size; i += 16) std::memcpy(to + i, from + i, 16);
}

template <bool kLongValues>
inline void copy_value(char* to, const EngineValues::Padded& value) {
  std::memcpy(to, value.bytes, 16);
  std::memcpy(to + 16, value.bytes + 16, 16);
  std::memcpy(to + 32, value.bytes + 32, 16);
  std::memcpy(to + 48, value.bytes + 48, 16);
  if constexpr (kLongValues) {
    for (std::size_t i = 64; i < value.length; i += 16) std::memcpy(to + i, value.bytes + i, 16);
  }
}

std::uintptr_t address(const char* at) { return reinterpret_cast<std::uintptr_t>(at); }

// One view of whole lines on its way into the writer's block. Plain lines are not copied one by
// one: they are passed on as one span when a line that must be made, or the view's end, comes.
// A line with simple variables is made in the block as its marks come; any other line is left
// to expand_line once its end is found.
// kOnePass: no value holds a "$", so that lines with simple variables can take one pass;
// kLongValues: some value is longer than 64 bytes.
template <bool kOnePass, bool kLongValues>
class LinesExpansion {
 public:
  LinesExpansion(std::string_view lines, const EngineValues& values, BlockWriter& writer)
      : values_(values),
        writer_(writer),
        line_start_(lines.data()),
        copied_(lines.data()),
        next_line_(writer.line_room()),
        lines_end_(writer.lines_end()),
        limit_(address(lines.data()) + kMax) {}

  // A "$" at `at`, with the byte after it readable.
  void on_dollar(const char* at) {
    const int variable = kVariableOf[static_cast<unsigned char>(at[1])];
    if (variable < 0) return;
    const std::size_t growth = values_.growth[variable];
    // A "$" in a value, or one right before the variable, can make a variable for a later
    // pass; a line that grows past 255 characters loses its end in some pass.
    if (!kOnePass || (at > line_start_ && at[-1] == '$') || address(at) + 2 + growth > limit_) {
      limit_ = 0;
      return;
    }
    if (out_ == nullptr) {
      pass_on_plain_lines();
      out_ = next_line_;
    }
    copy_part(out_, copied_, at - copied_);
    out_ += at - copied_;
    const EngineValues::Padded& value = values_.padded[variable];
    copy_value<kLongValues>(out_, value);
    out_ += value.length;
    limit_ -= growth;
    copied_ = at + 2;
  }

  // The CR that ends the line being read.
  void on_line_end(const char* at) {
    // Where the lines end with a CR, the byte after them is no LF.
    const char* next = at[1] == '\n' ? at + 2 : at + 1;
    if (address(at) > limit_) {
      make_by_expand_line(at);
      copied_ = next;
    } else if (out_ != nullptr) {
      copy_part(out_, copied_, at - copied_);
      end_line(out_ + (at - copied_));
      copied_ = next;
    } else if (next == at + 1) {
      // A line ended by a CR alone still gets its LF.
      pass_on_plain_lines();
      copy_part(next_line_, line_start_, at - line_start_);
      end_line(next_line_ + (at - line_start_));
      copied_ = next;
    }
    out_ = nullptr;
    line_start_ = next;
    limit_ = address(next) + kMax;
  }

  // At the view's end: what is left goes to the writer.
  void finish() {
    pass_on_plain_lines();
    writer_.take_lines(next_line_);
  }

 private:
  // The plain lines read since the last line made, copied as they stand.
  void pass_on_plain_lines() {
    if (line_start_ > copied_) {
      writer_.take_lines(next_line_);
      writer_.write_lines(std::string_view(copied_, line_start_ - copied_));
      next_line_ = writer_.line_room();
    }
    copied_ = line_start_;
  }

  // The line that ends at `at`, made by expand_line.
  void make_by_expand_line(const char* at) {
    if (out_ == nullptr) pass_on_plain_lines();
    const std::string_view line(line_start_, std::min<std::size_t>(at - line_start_, kMax));
    end_line(next_line_ + expand_line(line, values_, next_line_));
  }

  // The line made up to `end` gets its CR LF; the writer takes a full block.
  void end_line(char* end) {
    end[0] = '\r';
    end[1] = '\n';
    next_line_ = end + 2;
    if (next_line_ >= lines_end_) {
      writer_.take_lines(next_line_);
      next_line_ = writer_.line_room();
    }
  }

  const EngineValues& values_;
  BlockWriter& writer_;
  const char* line_start_;  // the line being read
  const char* copied_;      // input before this is in the output; at most line_start_ unless made
  char* next_line_;         // where the next line goes in the writer's block
  char* lines_end_;
  char* out_ = nullptr;  // while the line is being made, where it goes on
  // How far the line may reach, less what its variables so far may add to it, before it would
  // pass 255 characters in some pass; 0 once the line needs the eight passes themselves.
  std::uintptr_t limit_;
};

template <bool kOnePass, bool kLongValues>
void expand_lines_with(std::string_view lines, const EngineValues& values, BlockWriter& writer) {
  LinesExpansion<kOnePass, kLongValues> expansion(lines, values, writer);
  const char* const in = lines.data();
  const std::size_t size = lines.size();
  for (std::size_t chunk = 0; chunk < size; chunk += kMarkChunk) {
    std::uint64_t marks = marks_of(in + chunk);
    if (size - chunk < kMarkChunk) marks &= (std::uint64_t{1} << (size - chunk)) - 1;
    for (; marks != 0; marks &= marks - 1) {
      const char* at = in + chunk + std::countr_zero(marks);
      if (*at == '\r') {
        expansion.on_line_end(at);
      } else {
        expansion.on_dollar(at);
      }
    }
  }
  expansion.finish();
}

}  // namespace

bool expand_lines(std::string_view lines, const EngineValues& values, BlockWriter& writer) {
  if (values.values_hold_dollar) {
    expand_lines_with<false, true>(lines, values, writer);
  } else if (values.longest_value > 64) {
    expand_lines_with<true, true>(lines, values, writer);
  } else {
    expand_lines_with<true, false>(lines, values, writer);
  }
  return !writer.failed();
}

bool expand_text(BlockReader& reader, const EngineValues& values, BlockWriter& writer) {
  static_assert(BlockReader::kViewSlack >= EngineValues::kSlack);
  while (!reader.ended()) {
    if (std::string_view lines = reader.read_lines_view(); !lines.empty()) {
      if (!expand_lines(lines, values, writer)) return false;
      continue;
    }
    const std::string_view line = reader.read_line_view();
    if (!writer.end_line(expand_line(line, values, writer.line_room()))) return false;
  }
  return true;
}

}  // namespace luvic::engine
