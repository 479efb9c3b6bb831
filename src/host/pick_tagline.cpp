// pick_tagline: a counting pass and a second pass up to the drawn line.
#include "host/pick_tagline.hpp"

#include "common/text_reader.hpp"

namespace luvic {

namespace {

// The counting pass. Sets `last_line` to the file's last line when there is one.
std::uint64_t count_taglines(InputFile& file, ShortText& last_line) {
  TextReader reader(file);
  if (!reader.seek(0)) {
    // A file that cannot be repositioned is read through, keeping each line.
    std::uint64_t count = 0;
    while (!reader.ended()) {
      last_line = reader.read_line();
      ++count;
    }
    return count;
  }
  TextReader::LineCount counted = reader.count_lines();
  if (counted.lines > 0 && reader.seek(counted.last_line_start)) last_line = reader.read_line();
  return counted.lines;
}

}  // namespace

void pick_tagline(RunState& state, FileSystem& files, RandomSource& random) {
  // An empty name would be standard input; a tagline is never asked of the user.
  std::unique_ptr<InputFile> file =
      state.tagline_file.empty() ? nullptr : files.open_text(state.tagline_file);
  if (!file) {
    state.tagline = kNoTagline;
    return;
  }
  const std::uint64_t count = count_taglines(*file, state.tagline);
  file->close();

  file = files.open_text(state.tagline_file);
  const std::uint64_t r = count == 0 ? 0 : random.below(count);
  if (r >= 1) {
    if (file) {
      TextReader reader(*file);
      reader.skip_lines(r - 1);
      state.tagline = reader.read_line();
    } else {
      state.tagline = ShortText();
    }
  }
  if (file) file->close();
}

}  // namespace luvic
