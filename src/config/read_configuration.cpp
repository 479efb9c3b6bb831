// read_configuration: LUVIC.CFG's items in order, blank and # lines skipped before each group.
#include "config/read_configuration.hpp"

#include "common/trim.hpp"
#include "screen/screen_texts.hpp"

namespace luvic {

bool is_skippable(const ShortText& line) {
  // Trimming first makes a line of blanks alone empty and lets an indented "#" count as a comment;
  // the empty test must come before trimmed[0] is looked at.
  ShortText trimmed = trim_left(trim_right(line));
  return trimmed.empty() || trimmed[0] == '#';
}

std::optional<ShortText> read_significant_line(TextReader& reader) {
  while (!reader.ended()) {
    // The line given back is the last one read, so right after a successful call
    // reader.lines_read() is its line number, which read_configuration_items relies on.
    ShortText line = trim_left(trim_right(reader.read_line()));
    if (!line.empty() && line[0] != '#') return line;
  }
  return std::nullopt;
}

namespace {

// The line number of what the last read gave, or 0 when it read nothing.
std::uint64_t line_of_last_read(const TextReader& reader, std::uint64_t lines_before) {
  // A read past the end of the text leaves the count where it was, which tells it apart from a
  // line that is there but empty.
  return reader.lines_read() > lines_before ? reader.lines_read() : 0;
}

// The items after Sunday and January: taken as they stand.
template <std::size_t N>
void read_unchanged(TextReader& reader, std::array<ShortText, N>& names,
                    std::array<std::uint64_t, N>& lines, std::size_t first, std::size_t last) {
  // There is no check for the end of the text: each remaining name is still assigned what
  // read_line gives, and its line number becomes 0.
  for (std::size_t i = first; i <= last; ++i) {
    const std::uint64_t before = reader.lines_read();
    names[i] = reader.read_line();
    lines[i] = line_of_last_read(reader, before);
  }
}

}  // namespace

ConfigurationLines read_configuration_items(TextReader& reader, RunState& state) {
  ConfigurationLines lines;
  std::optional<ShortText> item = read_significant_line(reader);
  if (!item) return lines;
  state.weekday_names[0] = *item;
  lines.weekday_names[0] = reader.lines_read();
  // Blank and "#" lines are not skipped here and nothing is trimmed, so a comment put between two
  // weekdays would become a name and shift the later ones.
  read_unchanged(reader, state.weekday_names, lines.weekday_names, 1, 6);

  if (!(item = read_significant_line(reader))) return lines;
  // Months are stored from index 1, so January is entry 1 and the next 11 lines fill entries 2 to
  // 12.
  state.month_names[1] = *item;
  lines.month_names[1] = reader.lines_read();
  read_unchanged(reader, state.month_names, lines.month_names, 2, 12);

  if (!(item = read_significant_line(reader))) return lines;
  state.no_mail_text = *item;
  lines.no_mail_text = reader.lines_read();

  if (!(item = read_significant_line(reader))) return lines;
  state.tagline_file = *item;
  lines.tagline_file = reader.lines_read();
  return lines;
}

StageOutcome read_configuration(RunState& state, FileSystem& files, Console& console,
                                ConfigurationLines* lines, LineWatch* watch) {
  Opened<InputFile> file = files.open_text(kConfigurationFile);
  if (!file) {
    console.message_line("");
    console.message_line(kBanner);
    console.message_line("  LUVIC.CFG not found!");
    console.message_line("");
    console.log_reason(file.error);
    return StageOutcome::end_run(file.error);
  }
  TextReader reader(*file);
  reader.watch_lines(watch);
  const ConfigurationLines found = read_configuration_items(reader, state);
  if (lines) *lines = found;
  // Only read: a close that fails loses nothing.
  static_cast<void>(file->close());
  return StageOutcome::go_on();
}

}  // namespace luvic
