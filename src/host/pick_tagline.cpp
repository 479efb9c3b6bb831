// pick_tagline: a counting pass and a second pass up to the drawn line.
#include "host/pick_tagline.hpp"

#include "common/text_reader.hpp"

namespace luvic {

namespace {

// The counting pass. Sets `last_line` to the file's last line when there is one, and leaves in
// `checkpoints` a few line starts for the second pass (none when the file cannot be
// repositioned or its lines are watched).
std::uint64_t count_taglines(InputFile& file, ShortText& last_line, LineCheckpoints& checkpoints,
                             LineWatch* watch) {
  TextReader reader(file);
  reader.watch_lines(watch);
  if (watch || !reader.seek(0)) {
    // A file that cannot be repositioned is read through, keeping each line; so is one whose
    // lines are watched, for the watch to see every one.
    std::uint64_t count = 0;
    while (!reader.ended()) {
      last_line = reader.read_line();
      ++count;
    }
    return count;
  }
  TextReader::LineCount counted = reader.count_lines(&checkpoints);
  if (counted.lines > 0 && reader.seek(counted.last_line_start)) last_line = reader.read_line();
  return counted.lines;
}

// The second pass: line `line` (1-based) of the reopened file, from the nearest checkpoint.
ShortText read_line_number(InputFile& file, std::uint64_t line,
                           const LineCheckpoints& checkpoints) {
  TextReader reader(file);
  LineCheckpoints::LineStart start = checkpoints.nearest(line);
  if (start.line > 1 && !reader.seek(start.offset)) start = {};
  reader.skip_lines(line - start.line);
  return reader.read_line();
}

}  // namespace

std::uint64_t pick_tagline(RunState& state, FileSystem& files, RandomSource& random,
                           LineWatch* watch) {
  // An empty name would be standard input; a tagline is never asked of the user.
  Opened<InputFile> file;
  if (!state.tagline_file.empty()) file = files.open_text(state.tagline_file.view());
  if (!file) {
    state.tagline = kNoTagline;
    return 0;
  }
  LineCheckpoints checkpoints;
  const std::uint64_t count = count_taglines(*file, state.tagline, checkpoints, watch);
  // Only read: a close that fails loses nothing.
  static_cast<void>(file->close());

  file = files.open_text(state.tagline_file.view());
  const std::uint64_t r = count == 0 ? 0 : random.below(count);
  if (r >= 1) state.tagline = file ? read_line_number(*file, r, checkpoints) : ShortText();
  if (file) static_cast<void>(file->close());
  return count;
}

}  // namespace luvic
