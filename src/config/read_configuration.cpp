// read_configuration and read_significant_line.
#include "config/read_configuration.hpp"

#include "common/end_run.hpp"
#include "common/trim.hpp"
#include "screen/screen_texts.hpp"

namespace luvic {

bool is_skippable(const ShortText& line) {
  ShortText trimmed = trim_left(trim_right(line));
  return trimmed.empty() || trimmed[0] == '#';
}

std::optional<ShortText> read_significant_line(TextReader& reader) {
  while (!reader.ended()) {
    ShortText line = trim_left(trim_right(reader.read_line()));
    if (!line.empty() && line[0] != '#') return line;
  }
  return std::nullopt;
}

namespace {

// The items after Sunday and January: taken as they stand.
template <std::size_t N>
void read_unchanged(TextReader& reader, std::array<ShortText, N>& names, std::size_t first,
                    std::size_t last) {
  for (std::size_t i = first; i <= last; ++i) names[i] = reader.read_line();
}

void read_items(TextReader& reader, RunState& state) {
  std::optional<ShortText> item = read_significant_line(reader);
  if (!item) return;
  state.weekday_names[0] = *item;
  read_unchanged(reader, state.weekday_names, 1, 6);

  if (!(item = read_significant_line(reader))) return;
  state.month_names[1] = *item;
  read_unchanged(reader, state.month_names, 2, 12);

  if (!(item = read_significant_line(reader))) return;
  state.no_mail_text = *item;

  if (!(item = read_significant_line(reader))) return;
  state.tagline_file = *item;
}

}  // namespace

void read_configuration(RunState& state, FileSystem& files, Console& console) {
  std::unique_ptr<InputFile> file = files.open_text(kConfigurationFile);
  if (!file) {
    console.message_line("");
    console.message_line(kBanner);
    console.message_line("  LUVIC.CFG not found!");
    console.message_line("");
    end_run();
  }
  TextReader reader(*file);
  read_items(reader, state);
  file->close();
}

}  // namespace luvic
