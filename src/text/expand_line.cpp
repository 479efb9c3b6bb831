// expand_line: eight passes over the line, in the table's order, exactly as described.
#include "text/expand_line.hpp"

#include <string_view>

namespace luvic {

namespace {

// One pass: each occurrence from left to right, the search going on after the inserted value;
// inserting keeps the line's first 255 characters.
void replace_all(ShortText& line, char letter, const ShortText& value) {
  const char variable[2] = {'$', letter};
  std::size_t from = 1;
  while (std::size_t at = line.find(std::string_view(variable, 2), from)) {
    line.erase(at, 2);
    line.insert(at, value.view());
    from = at + value.length();
  }
}

}  // namespace

ShortText expand_line(ShortText line, const VariableValues& values) {
  for (std::size_t i = 0; i < kTemplateVariables.size(); ++i) {
    replace_all(line, kTemplateVariables[i].letter, values[i]);
  }
  return line;
}

ShortText expand_line(const ShortText& line, const RunState& state) {
  return expand_line(line, variable_values(state));
}

void expand_lines(TextReader& reader, const VariableValues& values, TextWriter& writer) {
  while (!reader.ended()) {
    if (!writer.write_line(expand_line(reader.read_line(), values))) return;
  }
}

}  // namespace luvic
