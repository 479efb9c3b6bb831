// wide_from_cp437, cp437_from_wide and the UTF-8 conversions, from the one glyph table.
#include "platform/windows/wide_text.hpp"

#include <array>
#include <cstdint>

#include "platform/shared/cp437.hpp"
#include "platform/shared/windows_name.hpp"

namespace luvic {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes below 0x80 never reach the table, so a control byte such as 0x0A stays that control
// character instead of turning into a glyph.
char32_t glyph_code(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  return cp437_glyph_code(byte);
}

void append_wide(std::wstring& text, char32_t code) {
  // A code beyond 16 bits becomes a surrogate pair, ten bits in each half: U+1F600 less 0x10000 is
  // 0xF600, giving 0xD83D and then 0xDE00.
  if (code >= 0x10000) {
    code -= 0x10000;
    text += static_cast<wchar_t>(0xD800 + (code >> 10));
    text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    return;
  }
  text += static_cast<wchar_t>(code);
}

// Expects no surrogates, which for_each_code has already replaced. The ranges give the shortest
// form: U+00E9 is below 0x800 and becomes the two bytes C3 A9.
void append_utf8(std::string& bytes, char32_t code) {
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code >> 12));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code >> 18));
    bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The characters of `text` one at a time, surrogate pairs joined.
template <typename Each>
void for_each_code(std::wstring_view text, Each each) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // A code still in the surrogate range here had no partner. Only that one unit is consumed, so
    // the unit after a lone high surrogate is read again as a character of its own.
    if (code >= 0xD800 && code < 0xE000) code = kReplacement;
    each(code);
  }
}

}  // namespace

std::wstring wide_from_cp437(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char byte : bytes) append_wide(text, glyph_code(static_cast<std::uint8_t>(byte)));
  return text;
}

std::string cp437_from_wide(std::wstring_view text) {
  // Built on the first call and kept; index i holds the character of byte 0x80 + i, which the
  // search below relies on to turn an index back into a byte.
  static const std::array<char32_t, 128> upper_half = [] {
    std::array<char32_t, 128> codes{};
    for (int byte = 0x80; byte < 0x100; ++byte) {
      codes[byte - 0x80] = glyph_code(static_cast<std::uint8_t>(byte));
    }
    return codes;
  }();
  std::string bytes;
  bytes.reserve(text.size());
  for_each_code(text, [&](char32_t code) {
    if (code < 0x80) {
      bytes += static_cast<char>(code);
      return;
    }
    // The first match wins. For U+00E9, byte 0x82 in code page 437, the match is at index 2.
    for (std::size_t i = 0; i < upper_half.size(); ++i) {
      if (upper_half[i] == code) {
        bytes += static_cast<char>(0x80 + i);
        return;
      }
    }
    bytes += kNoSuchCharacter;
  });
  return bytes;
}

std::string utf8_from_wide(std::wstring_view text) {
  std::string bytes;
  // Only a first guess: one wide unit can need three bytes, and the string then grows.
  bytes.reserve(text.size());
  for_each_code(text, [&](char32_t code) { append_utf8(bytes, code); });
  return bytes;
}

std::wstring wide_from_utf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Character character = decode_utf8(bytes);
    // Length 0 means nothing could be decoded. Dropping one byte keeps the loop moving and lets
    // decoding resume at the very next byte.
    if (character.length == 0) {
      append_wide(text, kReplacement);
      bytes.remove_prefix(1);
      continue;
    }
    append_wide(text, character.code);
    bytes.remove_prefix(character.length);
  }
  return text;
}

}  // namespace luvic
