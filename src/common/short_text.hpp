// ShortText: a text of at most 255 single bytes of code page 437, the program's only text type.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace luvic {

class ShortText {
 public:
  static constexpr std::size_t kMaxLength = 255;

  ShortText() = default;
  // Keeps the first 255 bytes of `bytes`.
  ShortText(std::string_view bytes);  // NOLINT(google-explicit-constructor): texts are values
  ShortText(const char* bytes) : ShortText(std::string_view(bytes)) {}  // NOLINT

  // A number as its decimal digits, with no sign, no leading zeros and no blanks.
  static ShortText number(std::uint64_t value);

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  // The byte at 0-based index `i`; the caller keeps i below length().
  std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
  std::string_view view() const { return {bytes_.data(), length_}; }

  // Every append or insert keeps only the first 255 bytes of its result.
  ShortText& append(std::string_view more);
  ShortText& append(const ShortText& more) { return append(more.view()); }
  ShortText& push_back(char c) { return append(std::string_view(&c, 1)); }
  // Inserts `more` before the 1-based position `at` (length() + 1 appends).
  ShortText& insert(std::size_t at, std::string_view more);

  // 1-based position of the first occurrence of `part` starting at or after the 1-based position
  // `from`, or 0 when it does not occur. An empty part is never found.
  std::size_t find(std::string_view part, std::size_t from = 1) const;
  // `count` bytes from the 1-based position `start`; a start beyond the end gives an empty text.
  ShortText part(std::size_t start, std::size_t count = kMaxLength) const;
  // The first `count` bytes.
  ShortText first(std::size_t count) const { return part(1, count); }
  // Removes `count` bytes from the 1-based position `start` (as many as there are).
  ShortText& erase(std::size_t start, std::size_t count);

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, kMaxLength> bytes_{};
  std::size_t length_ = 0;
};

// Concatenation, cut to 255 bytes.
ShortText operator+(ShortText a, const ShortText& b);

}  // namespace luvic
