// The template's expansion written out plainly, for the tests and fuzz targets to compare with:
// eight passes on a std::string, each going on after what it inserted, nothing past 255 kept.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/run_state.hpp"
#include "support/reference_lines.hpp"

namespace luvic::reference {

// The values of $d $J $D $M $A $P $S $T, in that order.
using ExpansionValues = std::array<std::string, 8>;

// The values a run's state holds, its numbers as decimal digits; no weekday name out of range.
inline ExpansionValues values_of(const RunState& state) {
  const auto text = [](const ShortText& t) { return std::string(t.view()); };
  return {state.weekday < 7 ? text(state.weekday_names[state.weekday]) : "",
          std::to_string(state.year),
          std::to_string(state.day),
          text(state.month_text),
          std::to_string(state.active_count),
          text(state.mail_calls),
          text(state.tagline),
          text(state.time_text)};
}

inline std::string expand_line(std::string line, const ExpansionValues& values) {
  const char letters[] = "dJDMAPST";
  for (int v = 0; v < 8; ++v) {
    const std::string variable = {'$', letters[v]};
    std::size_t from = 0;
    while (from <= line.size()) {
      const std::size_t at = line.find(variable, from);
      if (at == std::string::npos) break;
      line.replace(at, 2, values[v]);
      if (line.size() > 255) line.resize(255);
      from = at + values[v].size();
    }
  }
  return line;
}

// The output file for a template: every line expanded and ended with CR LF.
inline std::string expand_text(std::string_view template_bytes, const ExpansionValues& values) {
  std::string output;
  for (const ReferenceLine& line : reference_lines(template_bytes)) {
    output += expand_line(line.text, values) + "\r\n";
  }
  return output;
}

}  // namespace luvic::reference
