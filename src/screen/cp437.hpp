// Code page 437 to UTF-8, for the painter and the plain log only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace luvic {

// The UTF-8 bytes of the glyph a PC showed for `byte`; never a control character.
std::string_view cp437_glyph(std::uint8_t byte);

// The text's glyphs, one after the other.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace luvic
