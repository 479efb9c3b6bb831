// Text between the program's code page 437 bytes, UTF-8 and the wide characters of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace luvic {

// Each byte as the character a PC showed for it: ASCII as it is, 128-255 as their glyphs.
std::wstring wide_from_cp437(std::string_view bytes);

// Each character as its code page 437 byte; kNoSuchCharacter for one that has none, so that such
// a name is one no file can have, never a "?" (a wildcard, and the usage marker).
std::string cp437_from_wide(std::wstring_view text);

// UTF-16 to UTF-8, a lone surrogate as U+FFFD; and back, a malformed byte as U+FFFD.
std::string utf8_from_wide(std::wstring_view text);
std::wstring wide_from_utf8(std::string_view bytes);

}  // namespace luvic
