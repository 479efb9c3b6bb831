// holds_utf8_letters: whether text is well-formed UTF-8 holding a Latin, Greek or Cyrillic letter.
#include "run/utf8_letters.hpp"

#include <cstdint>

#include "platform/shared/cp437.hpp"

namespace luvic {

namespace {

// Letters of the Latin, Greek and Cyrillic blocks: what German, French, Scandinavian, Polish,
// Greek or Russian names and taglines are written with.
bool is_letter(std::uint32_t code) {
  return (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
         (code >= 0x370 && code <= 0x3FF) || (code >= 0x400 && code <= 0x4FF);
}

}  // namespace

bool holds_utf8_letters(std::string_view bytes) {
  // Code page 437 text with characters above 127 is almost never well-formed UTF-8 as a whole
  // (a frame "╔══╗" is C9 CD CD BB), while a line saved by a UTF-8 editor always is.
  bool letter = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Character c = decode_utf8(bytes.substr(at));
    if (c.length == 0) return false;
    letter = letter || is_letter(c.code);
    at += c.length;
  }
  return letter;
}

}  // namespace luvic
