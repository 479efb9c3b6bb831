// pick_tagline: one line of the tagline file, chosen at random.
#pragma once

#include <cstdint>

#include "common/line_watch.hpp"
#include "common/run_state.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/interfaces/random_source.hpp"

namespace luvic {

// "■ No TagLiNe AvailaBle...": the tagline when the file cannot be opened.
inline constexpr std::string_view kNoTagline = "\xFE No TagLiNe AvailaBle...";

// Counts the lines of the file named by tagline_file, draws r from 0 to count - 1 and sets
// tagline to line r (counted from 1), or to the last line for r = 0; every line has the same
// chance. An empty file leaves tagline as it was. A file that cannot be opened, or an empty name,
// gives kNoTagline. Only one line is held at a time, whatever the file's size. Never ends the run.
// Gives the count the draw was made over (0 when the file did not open). A `watch` (the set-up
// check's) sees every line of the counting pass, which then is the pass of record.
std::uint64_t pick_tagline(RunState& state, FileSystem& files, RandomSource& random,
                           LineWatch* watch = nullptr);

// The two passes of record: every line read, once to count them and keep the last, and once up
// to line `line` (1-based; empty past the end of the text).
struct TaglineCount {
  std::uint64_t lines = 0;
  ShortText last_line;
};
TaglineCount count_taglines(InputFile& file, LineWatch* watch = nullptr);
ShortText tagline_number(InputFile& file, std::uint64_t line);

}  // namespace luvic
