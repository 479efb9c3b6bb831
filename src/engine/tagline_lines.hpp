// The speed engine's two passes of the tagline pick: the count a block at a time, leaving
// checkpoints, and the drawn line reached from the nearest one.
#pragma once

#include <cstdint>

#include "common/short_text.hpp"
#include "engine/block_reader.hpp"
#include "platform/interfaces/file_system.hpp"

namespace luvic::engine {

struct TaglineCount {
  std::uint64_t lines = 0;
  ShortText last_line;          // the text's last line; empty when it has none
  LineCheckpoints checkpoints;  // none when the file cannot be repositioned
};

// The lines of the file's text from its start, and the last of them.
TaglineCount count_taglines(InputFile& file);

// Line `line` (1-based) of the file, opened anew, by the checkpoints of its count; empty past
// the end of the text.
ShortText tagline_number(InputFile& file, std::uint64_t line, const LineCheckpoints& checkpoints);

}  // namespace luvic::engine
