// Checks that bytes meant for the terminal hold only the painter's own escape sequences and
// UTF-8 glyphs: no raw control byte of a cell can reach the terminal.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace luvic::fuzz {

struct PaintedBytes {
  bool well_formed = true;
  std::vector<int> glyphs_per_row;    // the glyphs after each cursor move, in order
  int last_row = 0, last_column = 0;  // the last cursor move
};

inline PaintedBytes broken() {
  PaintedBytes result;
  result.well_formed = false;
  return result;
}

// Length of the UTF-8 sequence at `s` for a printable character, or 0: control characters (C0,
// DEL, C1), overlong forms, surrogates and malformed bytes give 0.
inline std::size_t printable_utf8(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::uint8_t b = byte(0);
  std::size_t n = b < 0x80             ? 1
                  : (b & 0xE0) == 0xC0 ? 2
                  : (b & 0xF0) == 0xE0 ? 3
                  : (b & 0xF8) == 0xF0 ? 4
                                       : 0;
  if (n == 0 || s.size() < n) return 0;
  std::uint32_t code = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
  return n;
}

// Walks the bytes: CSI sequences of digits and ";" ending in H, J, m or (a scroll, bare) S,
// printable UTF-8, and, when `bell_allowed`, one BEL at the very end.
inline PaintedBytes check_painted(std::string_view bytes, bool bell_allowed) {
  PaintedBytes result;
  if (bell_allowed && !bytes.empty() && bytes.back() == '\a') bytes.remove_suffix(1);
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\x1b') {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return broken();
      std::size_t end = at + 2;
      int numbers[2] = {0, 0};
      std::size_t count = 1;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        if (bytes[end] == ';') {
          ++count;
        } else if (count <= 2 && numbers[count - 1] < 100000) {
          numbers[count - 1] = numbers[count - 1] * 10 + (bytes[end] - '0');
        }
        ++end;
      }
      if (end >= bytes.size()) return broken();
      char final = bytes[end];
      const bool bare = end == at + 2;
      if (final == 'H' && bare) {
        // Home, as the first paint's clearing sends it.
      } else if (final == 'H') {
        if (count != 2 || numbers[0] < 1 || numbers[1] < 1) return broken();
        result.last_row = numbers[0];
        result.last_column = numbers[1];
        result.glyphs_per_row.push_back(0);
      } else if (final == 'S') {
        if (!bare) return broken();
      } else if (final != 'J' && final != 'm') {
        return broken();
      }
      at = end + 1;
      continue;
    }
    std::size_t n = printable_utf8(bytes.substr(at));
    if (n == 0 || result.glyphs_per_row.empty()) return broken();
    ++result.glyphs_per_row.back();
    at += n;
  }
  return result;
}

}  // namespace luvic::fuzz
