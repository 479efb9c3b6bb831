// expand_line: eight passes in order; most lines take an equal single pass.
#include "text/expand_line.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/copy_short.hpp"
#include "common/find_byte.hpp"

namespace luvic {

namespace {

constexpr char kLetters[8] = {'d', 'J', 'D', 'M', 'A', 'P', 'S', 'T'};
constexpr std::size_t kMax = ShortText::kMaxLength;

// For each byte, the index of the variable that "$" and it make, or -1.
constexpr std::array<std::int8_t, 256> kVariableOf = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int v = 0; v < 8; ++v) table[static_cast<unsigned char>(kLetters[v])] = v;
  return table;
}();

int variable_of(char letter) { return kVariableOf[static_cast<unsigned char>(letter)]; }

// One pass done in place, exactly as described: each occurrence from left to right, the search
// going on after the inserted value, the line cut to 255 after each replacement.
void replace_all(ShortText& line, char letter, const ShortText& value) {
  const char variable[2] = {'$', letter};
  std::size_t from = 1;
  while (std::size_t at = line.find(std::string_view(variable, 2), from)) {
    line.erase(at, 2);
    line.insert(at, value.view());
    from = at + value.length();
  }
}

// The eight passes give the same line as replacing every variable of the line in one pass from
// left to right when nothing a pass inserts can be seen by a later one, and nothing is cut:
// no value holds a "$", no variable follows a "$" (which a value's first letter, or an empty
// value, could turn into a new variable), and the line never grows beyond 255 characters in any
// pass. Gives the length written to `out`, or nothing when that does not hold.
std::optional<std::size_t> expand_in_one_pass(std::string_view line, std::size_t first_dollar,
                                              const ExpandValues& values, char* out) {
  const char* from = line.data();
  const std::size_t length = line.size();
  std::size_t written = 0;
  std::size_t copied = 0;
  std::int64_t growth[8] = {};
  const char* search = from + first_dollar;
  const char* last = from + length - 1;  // a "$" here has no letter after it
  while (length > 1 && search < last) {
    const std::size_t at = (search - from) + find_byte_in_slack(search, last - search, '$');
    if (from + at == last) break;
    search = from + at + 1;
    const int variable = variable_of(from[at + 1]);
    if (variable < 0) continue;
    if (at > 0 && from[at - 1] == '$') return std::nullopt;
    const ExpandValues::Padded& value = values.padded[variable];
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

}  // namespace

ExpandValues::ExpandValues(const RunState& state)
    : texts{state.weekday < state.weekday_names.size() ? state.weekday_names[state.weekday]
                                                       : ShortText(),
            ShortText::number(state.year),
            ShortText::number(state.day),
            state.month_text,
            ShortText::number(state.active_count),
            state.mail_calls,
            state.tagline,
            state.time_text} {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::memcpy(padded[i].bytes, texts[i].view().data(), texts[i].length());
    padded[i].length = texts[i].length();
    growth[i] = std::max<std::size_t>(texts[i].length(), 2) - 2;
    longest_value = std::max(longest_value, texts[i].length());
  }
  values_hold_dollar = std::any_of(texts.begin(), texts.end(),
                                   [](const ShortText& text) { return text.find("$") != 0; });
}

std::size_t expand_line(std::string_view line, const ExpandValues& values, char* out) {
  line = line.substr(0, kMax);
  const std::size_t first_dollar = find_byte_in_slack(line.data(), line.size(), '$');
  if (first_dollar < line.size() && !values.values_hold_dollar) {
    if (std::optional<std::size_t> length = expand_in_one_pass(line, first_dollar, values, out)) {
      return *length;
    }
  }
  if (first_dollar == line.size()) {
    copy_in_steps(out, line.data(), line.size());
    return line.size();
  }
  ShortText expanded(line);
  for (int i = 0; i < 8; ++i) replace_all(expanded, kLetters[i], values.texts[i]);
  std::memcpy(out, expanded.view().data(), expanded.length());
  return expanded.length();
}

ShortText expand_line(const ShortText& line, const RunState& state) {
  char in[kMax + ExpandValues::kSlack] = {};
  char out[kMax + ExpandValues::kSlack];
  std::memcpy(in, line.view().data(), line.length());
  const std::string_view padded_line(in, line.length());
  return ShortText(std::string_view(out, expand_line(padded_line, ExpandValues(state), out)));
}

}  // namespace luvic
