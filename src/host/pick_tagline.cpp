// pick_tagline: a counting pass and a second pass up to the drawn line.
#include "host/pick_tagline.hpp"

#include "common/text_reader.hpp"
#include "engine/speed_engine.hpp"
#include "engine/tagline_lines.hpp"

namespace luvic {

TaglineCount count_taglines(InputFile& file, LineWatch* watch) {
  TaglineCount count;
  TextReader reader(file);
  reader.watch_lines(watch);
  for (; !reader.ended(); ++count.lines) count.last_line = reader.read_line();
  return count;
}

ShortText tagline_number(InputFile& file, std::uint64_t line) {
  TextReader reader(file);
  reader.skip_lines(line - 1);
  return reader.read_line();
}

std::uint64_t pick_tagline(RunState& state, FileSystem& files, RandomSource& random,
                           LineWatch* watch) {
  // An empty name would be standard input; a tagline is never asked of the user.
  Opened<InputFile> file;
  if (!state.tagline_file.empty()) file = files.open_text(state.tagline_file.view());
  if (!file) {
    state.tagline = kNoTagline;
    return 0;
  }
  TaglineCount count;
  engine::LineCheckpoints checkpoints;  // the engine's count leaves them for its second pass
  // Watched lines are read by the pass of record, where the watch sees each.
  const bool engine_counts = engine::kSpeedEngine && watch == nullptr;
  if (engine_counts) {
    engine::TaglineCount counted = engine::count_taglines(*file);
    count = {counted.lines, counted.last_line};
    checkpoints = counted.checkpoints;
  } else {
    count = count_taglines(*file, watch);
  }
  if (count.lines > 0) state.tagline = count.last_line;
  // Only read: a close that fails loses nothing.
  static_cast<void>(file->close());

  file = files.open_text(state.tagline_file.view());
  const std::uint64_t r = count.lines == 0 ? 0 : random.below(count.lines);
  if (r >= 1) {
    state.tagline = !file           ? ShortText()
                    : engine_counts ? engine::tagline_number(*file, r, checkpoints)
                                    : tagline_number(*file, r);
  }
  if (file) static_cast<void>(file->close());
  return count.lines;
}

}  // namespace luvic
