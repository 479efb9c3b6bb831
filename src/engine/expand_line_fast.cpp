// The speed engine's line: most lines take one pass equal to the eight.
#include "engine/expand_line_fast.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/copy_short.hpp"
#include "engine/find_byte.hpp"
#include "text/expand_line.hpp"

namespace luvic::engine {

namespace {

constexpr std::size_t kMax = ShortText::kMaxLength;

// The eight passes give the same line as replacing every variable of the line in one pass from
// left to right when nothing a pass inserts can be seen by a later one, and nothing is cut:
// no value holds a "$", no variable follows a "$" (which a value's first letter, or an empty
// value, could turn into a new variable), and the line never grows beyond 255 characters in any
// pass. Gives the length written to `out`, or nothing when that does not hold.
std::optional<std::size_t> expand_in_one_pass(std::string_view line, std::size_t first_dollar,
                                              const EngineValues& values, char* out) {
  const char* from = line.data();
  const std::size_t length = line.size();
  std::size_t written = 0;
  std::size_t copied = 0;
  std::int64_t growth[kTemplateVariables.size()] = {};
  const char* search = from + first_dollar;
  const char* last = from + length - 1;  // a "$" here has no letter after it
  while (length > 1 && search < last) {
    const std::size_t at = (search - from) + find_byte_in_slack(search, last - search, '$');
    if (from + at == last) break;
    search = from + at + 1;
    const int variable = kVariableOf[static_cast<unsigned char>(from[at + 1])];
    if (variable < 0) continue;
    if (at > 0 && from[at - 1] == '$') return std::nullopt;
    const EngineValues::Padded& value = values.padded[variable];
    const std::size_t segment = at - copied;
    if (written + segment + value.length > kMax) return std::nullopt;
    copy_in_steps(out + written, from + copied, segment);
    copy_in_steps(out + written + segment, value.bytes, value.length);
    written += segment + value.length;
    growth[variable] += static_cast<std::int64_t>(value.length) - 2;
    copied = at + 2;
    search = from + copied;
  }
  if (written + (length - copied) > kMax) return std::nullopt;
  copy_in_steps(out + written, from + copied, length - copied);
  written += length - copied;
  // The passes run in the table's order: the line must have fitted after each of them.
  std::int64_t after_pass = static_cast<std::int64_t>(length);
  for (std::int64_t grown : growth) {
    after_pass += grown;
    if (after_pass > static_cast<std::int64_t>(kMax)) return std::nullopt;
  }
  return written;
}

// Every other line takes the passes of record; kept out of line, so that the quick ways need no
// room for its texts.
[[gnu::noinline]] std::size_t expand_by_the_passes(std::string_view line,
                                                   const EngineValues& values, char* out) {
  const ShortText expanded = luvic::expand_line(ShortText(line), values.texts);
  std::memcpy(out, expanded.view().data(), expanded.length());
  return expanded.length();
}

}  // namespace

EngineValues::EngineValues(const RunState& state) : texts(variable_values(state)) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::memcpy(padded[i].bytes, texts[i].view().data(), texts[i].length());
    padded[i].length = texts[i].length();
    growth[i] = std::max<std::size_t>(texts[i].length(), 2) - 2;
    longest_value = std::max(longest_value, texts[i].length());
  }
  values_hold_dollar = std::any_of(texts.begin(), texts.end(),
                                   [](const ShortText& text) { return text.find("$") != 0; });
}

std::size_t expand_line(std::string_view line, const EngineValues& values, char* out) {
  line = line.substr(0, kMax);
  const std::size_t first_dollar = find_byte_in_slack(line.data(), line.size(), '$');
  if (first_dollar == line.size()) {
    copy_in_steps(out, line.data(), line.size());
    return line.size();
  }
  if (!values.values_hold_dollar) {
    if (std::optional<std::size_t> length = expand_in_one_pass(line, first_dollar, values, out)) {
      return *length;
    }
  }
  return expand_by_the_passes(line, values, out);
}

}  // namespace luvic::engine
