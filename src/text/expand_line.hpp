// expand_line: the eight variables of a template line replaced by the run's values, as the
// program means it; and the template's lines copied through it.
#pragma once

#include "common/run_state.hpp"
#include "common/template_variables.hpp"
#include "common/text_reader.hpp"
#include "common/text_writer.hpp"

namespace luvic {

// One pass per variable, in the table's order (common/template_variables.hpp). A pass replaces
// each occurrence from left to right and goes on after the inserted value, so a value is never
// searched for its own variable, while the later passes see what the earlier ones inserted. The
// line is cut to 255 characters after each replacement.
ShortText expand_line(ShortText line, const VariableValues& values);
ShortText expand_line(const ShortText& line, const RunState& state);

// Every line of the reader's text, expanded and written with its CR LF, until the text ends or a
// write fails.
void expand_lines(TextReader& reader, const VariableValues& values, TextWriter& writer);

}  // namespace luvic
