// Code page 437 to UTF-8, for the painter and the plain log only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace luvic {

// The UTF-8 bytes of the glyph a PC showed for `byte`; never a control character.
std::string_view cp437_glyph(std::uint8_t byte);
// The same glyph as its Unicode code point (all of them lie in the Basic Multilingual Plane).
char32_t cp437_glyph_code(std::uint8_t byte);

// The text's glyphs, one after the other.
std::string cp437_to_utf8(std::string_view bytes);

// The UTF-8 character at the start of `bytes`: its length and code point, or length 0 where the
// bytes are no well-formed UTF-8 there (a stray byte, an overlong form, a surrogate).
struct Utf8Character {
  std::size_t length = 0;
  std::uint32_t code = 0;
};
Utf8Character decode_utf8(std::string_view bytes);

// A name as the system gave it, safe to show: well-formed UTF-8 of printable characters stays as
// it is (a Linux name such as "Grüße.txt"), and every other byte becomes its code page 437 glyph,
// so that no control byte or escape sequence in a name reaches a terminal.
std::string printable_name(std::string_view bytes);

}  // namespace luvic
