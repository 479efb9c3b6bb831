// expand_line.
#include "text/expand_line.hpp"

namespace luvic {

namespace {

void replace_all(ShortText& line, std::string_view variable, const ShortText& value) {
  std::size_t from = 1;
  while (std::size_t at = line.find(variable, from)) {
    line.erase(at, variable.size());
    line.insert(at, value.view());
    from = at + value.length();
  }
}

}  // namespace

ShortText expand_line(const ShortText& line, const RunState& state) {
  ShortText out = line;
  if (out.find("$") == 0) return out;
  const ShortText weekday =
      state.weekday < state.weekday_names.size() ? state.weekday_names[state.weekday] : ShortText();
  replace_all(out, "$d", weekday);
  replace_all(out, "$J", ShortText::number(state.year));
  replace_all(out, "$D", ShortText::number(state.day));
  replace_all(out, "$M", state.month_text);
  replace_all(out, "$A", ShortText::number(state.active_count));
  replace_all(out, "$P", state.mail_calls);
  replace_all(out, "$S", state.tagline);
  replace_all(out, "$T", state.time_text);
  return out;
}

}  // namespace luvic
