// The DOS text-file rules written out plainly, for the tests and fuzz targets to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::reference {

struct ReferenceLine {
  std::uint64_t start = 0;  // byte offset of the line's first character
  std::string text;         // its first 255 characters
};

// The lines of `bytes`: a CR ends a line (with an LF right after it), a byte 26 or the end ends
// the text, and what stands before that without a line end is a last line.
inline std::vector<ReferenceLine> reference_lines(std::string_view bytes) {
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<ReferenceLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t cr = text.find('\r', at);
    std::size_t stop = cr == std::string_view::npos ? text.size() : cr;
    lines.push_back({at, std::string(text.substr(at, std::min<std::size_t>(stop - at, 255)))});
    if (cr == std::string_view::npos) break;
    at = cr + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

}  // namespace luvic::reference
