// The tagline pick's passes, with a seek instead of reading again where the file allows it.
#include "engine/tagline_lines.hpp"

namespace luvic::engine {

TaglineCount count_taglines(InputFile& file) {
  TaglineCount count;
  BlockReader reader(file);
  if (!reader.seek(0)) {
    // A file that cannot be repositioned is read through, keeping each line.
    for (; !reader.ended(); ++count.lines) count.last_line = reader.read_line_view();
    return count;
  }
  const BlockReader::LineCount counted = reader.count_lines(&count.checkpoints);
  count.lines = counted.lines;
  if (counted.lines > 0 && reader.seek(counted.last_line_start)) {
    count.last_line = reader.read_line_view();
  }
  return count;
}

ShortText tagline_number(InputFile& file, std::uint64_t line, const LineCheckpoints& checkpoints) {
  BlockReader reader(file);
  LineCheckpoints::LineStart start = checkpoints.nearest(line);
  if (start.line > 1 && !reader.seek(start.offset)) start = {};
  reader.skip_lines(line - start.line);
  return reader.read_line_view();
}

}  // namespace luvic::engine
