// holds_utf8_letters.
#include "run/utf8_letters.hpp"

#include <cstdint>

namespace luvic {

namespace {

// Letters of the Latin, Greek and Cyrillic blocks: what German, French, Scandinavian, Polish,
// Greek or Russian names and taglines are written with.
bool is_letter(std::uint32_t code) {
  return (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
         (code >= 0x370 && code <= 0x3FF) || (code >= 0x400 && code <= 0x4FF);
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool holds_utf8_letters(std::string_view bytes) {
  // Code page 437 text with characters above 127 is almost never well-formed UTF-8 as a whole
  // (a frame "╔══╗" is C9 CD CD BB), while a line saved by a UTF-8 editor always is.
  bool letter = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (!continuation(next)) return false;
      code = (code << 6) | (next & 0x3F);
    }
    letter = letter || is_letter(code);
    i += length;
  }
  return letter;
}

}  // namespace luvic
