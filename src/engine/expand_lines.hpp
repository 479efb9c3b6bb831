// The speed engine's expansion of a whole template: many whole lines at once, straight from the
// reader's block into the writer's.
#pragma once

#include <string_view>

#include "engine/block_reader.hpp"
#include "engine/block_writer.hpp"
#include "engine/expand_line_fast.hpp"

namespace luvic::engine {

// Expands every line of `lines` (whole lines as BlockReader::read_lines_view gives them, each
// ending with CR or CR LF) and writes each with CR LF: the same bytes as expand_line gives for
// each line in turn. BlockReader::kLinesSlack bytes after the view's end must be readable, and
// where the view ends with a CR the byte after it must not be an LF. False once any write has
// failed.
bool expand_lines(std::string_view lines, const EngineValues& values, BlockWriter& writer);

// Every line of the reader's text from here to its end, expanded and written: the lines that lie
// whole in the reader's block at once, a line across its end on its own. False once any write
// has failed (the reading stops there).
bool expand_text(BlockReader& reader, const EngineValues& values, BlockWriter& writer);

}  // namespace luvic::engine
