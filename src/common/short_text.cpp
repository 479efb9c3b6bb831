// ShortText's searching and cutting by 1-based positions, always within 255 bytes.
#include "common/short_text.hpp"

#include <algorithm>
#include <cstring>

namespace luvic {

ShortText::ShortText(std::string_view bytes) {
  length_ = std::min(bytes.size(), kMaxLength);
  if (length_ > 0) std::memcpy(bytes_.data(), bytes.data(), length_);
}

ShortText ShortText::number(std::uint64_t value) {
  // Twenty digits hold the largest 64-bit value, 18446744073709551615.
  char digits[20];
  std::size_t n = 0;
  // Digits come out lowest first, so 407 is stored as "704" until the reverse; testing after the
  // first digit makes 0 give "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::reverse(digits, digits + n);
  return ShortText(std::string_view(digits, n));
}

ShortText& ShortText::append(std::string_view more) {
  std::size_t n = std::min(more.size(), kMaxLength - length_);
  // An empty view may have no data at all, which memcpy must not be given.
  if (n > 0) std::memcpy(bytes_.data() + length_, more.data(), n);
  length_ += n;
  return *this;
}

ShortText& ShortText::insert(std::size_t at, std::string_view more) {
  if (at < 1) at = 1;
  if (at > length_ + 1) at = length_ + 1;
  std::size_t index = at - 1;
  std::size_t kept_more = std::min(more.size(), kMaxLength - index);
  // With 250 bytes held, inserting 10 at position 101 gives index 100 and a tail of min(150, 145)
  // = 145: the length becomes 255 and the last five old bytes drop off.
  std::size_t tail = std::min(length_ - index, kMaxLength - index - kept_more);
  // The tail must move before `more` is written over its old place; the two ranges can overlap,
  // hence memmove.
  std::memmove(bytes_.data() + index + kept_more, bytes_.data() + index, tail);
  if (kept_more > 0) std::memcpy(bytes_.data() + index, more.data(), kept_more);
  length_ = index + kept_more + tail;
  return *this;
}

std::size_t ShortText::find(std::string_view part, std::size_t from) const {
  // Refusing 0 here keeps `from - 1` from wrapping.
  if (part.empty() || from < 1 || from > length_) return 0;
  std::size_t at = view().find(part, from - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

ShortText ShortText::part(std::size_t start, std::size_t count) const {
  if (start < 1 || start > length_) return ShortText();
  return ShortText(view().substr(start - 1, count));
}

ShortText& ShortText::erase(std::size_t start, std::size_t count) {
  if (start < 1 || start > length_) return *this;
  std::size_t index = start - 1;
  // Cutting `count` first keeps the subtractions below from wrapping; erase(3, 2) on "abcdef"
  // moves "ef" to index 2, leaving "abef".
  count = std::min(count, length_ - index);
  std::memmove(bytes_.data() + index, bytes_.data() + index + count, length_ - index - count);
  length_ -= count;
  return *this;
}

// `a` is a copy, so appending leaves the caller's left operand unchanged.
ShortText operator+(ShortText a, const ShortText& b) { return a.append(b); }

}  // namespace luvic
