// expand_lines: many whole template lines expanded at once, straight into the output's block.
#pragma once

#include <string_view>

#include "common/text_reader.hpp"
#include "common/text_writer.hpp"
#include "text/expand_line.hpp"

namespace luvic {

// Expands every line of `lines` (whole lines as TextReader::read_lines_view gives them, each
// ending with CR or CR LF) and writes each with CR LF: the same bytes as expand_line gives for
// each line in turn. TextReader::kLinesSlack bytes after the view's end must be readable, and where
// the view ends with a CR the byte after it must not be an LF. False once any write has failed.
bool expand_lines(std::string_view lines, const ExpandValues& values, TextWriter& writer);

// Every line of the reader's text from here to its end, expanded and written: the lines that lie
// whole in the reader's block at once, a line across its end on its own. False once any write
// has failed (the reading stops there).
bool expand_text(TextReader& reader, const ExpandValues& values, TextWriter& writer);

}  // namespace luvic
