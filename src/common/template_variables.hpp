// The template's eight variables, in the order of their passes, and the value each takes from
// the run: the one table the expansion of record and the speed engine both read.
#pragma once

#include <array>
#include <cstddef>

#include "common/run_state.hpp"
#include "common/short_text.hpp"

namespace luvic {

struct TemplateVariable {
  char letter;  // the variable is "$" and this letter, case included
  ShortText (*value)(const RunState& state);
};

inline constexpr std::array<TemplateVariable, 8> kTemplateVariables = {{
    {'d',
     [](const RunState& s) {
       // The weekday comes from the clock; a number past Saturday names no day.
       return s.weekday < s.weekday_names.size() ? s.weekday_names[s.weekday] : ShortText();
     }},
    {'J', [](const RunState& s) { return ShortText::number(s.year); }},
    {'D', [](const RunState& s) { return ShortText::number(s.day); }},
    {'M', [](const RunState& s) { return s.month_text; }},
    {'A', [](const RunState& s) { return ShortText::number(s.active_count); }},
    {'P', [](const RunState& s) { return s.mail_calls; }},
    {'S', [](const RunState& s) { return s.tagline; }},
    {'T', [](const RunState& s) { return s.time_text; }},
}};

// The values of the variables for a run, in the table's order; the same for every line.
using VariableValues = std::array<ShortText, kTemplateVariables.size()>;

inline VariableValues variable_values(const RunState& state) {
  VariableValues values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = kTemplateVariables[i].value(state);
  return values;
}

}  // namespace luvic
