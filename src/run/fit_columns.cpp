// fit_columns: breaking a line at blanks, counted in UTF-8 characters.
#include "run/fit_columns.hpp"

#include <algorithm>

namespace luvic {

namespace {

bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
}

// The byte offset just past the first `count` characters of `text` (its size when shorter).
std::size_t offset_after(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts_character(text[i]) && seen++ == count) return i;
  }
  return text.size();
}

}  // namespace

std::string fit_columns(std::string_view line, std::size_t indent, std::size_t columns) {
  std::string out;
  std::string_view rest = line;
  for (bool first = true;; first = false) {
    const std::size_t lead = first ? 0 : indent;
    const std::size_t room = columns > lead ? columns - lead : 1;
    if (characters(rest) <= room) {
      out.append(lead, ' ').append(rest).append("\n");
      return out;
    }
    // Never broken inside the part's own leading blanks: they are its indentation.
    const std::size_t text_start = std::min(rest.find_first_not_of(' '), rest.size());
    std::size_t cut = rest.rfind(' ', offset_after(rest, room));
    if (cut == std::string_view::npos || cut <= text_start) {
      cut = rest.find(' ', text_start);
    } else {
      // A word that fits no line (a long path) stays with the text before it: moved on, it would
      // only stand out alone.
      const std::size_t next = cut + 1;
      const std::size_t next_end = std::min(rest.find(' ', next), rest.size());
      const std::size_t later_room = columns > indent ? columns - indent : 1;
      if (characters(rest.substr(next, next_end - next)) > later_room) {
        cut = next_end < rest.size() ? next_end : std::string_view::npos;
      }
    }
    if (cut == std::string_view::npos) {
      out.append(lead, ' ').append(rest).append("\n");
      return out;
    }
    out.append(lead, ' ').append(rest.substr(0, cut)).append("\n");
    rest.remove_prefix(cut + 1);
  }
}

}  // namespace luvic
