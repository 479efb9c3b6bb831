// The DOS line rule, stated once over any source of a text's bytes: the code of record reads by
// it, and the speed engine takes it for every line its shortcuts do not cover.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_text.hpp"

namespace luvic {

inline constexpr int kNoByte = -1;  // what a source gives at the end of its file or on an error
inline constexpr int kCarriageReturn = 13;
inline constexpr int kLineFeed = 10;
inline constexpr int kEndOfText = 26;

// A source of bytes: peek() is its next byte (0 to 255), or kNoByte at the end of the file or
// after a read error; take() passes over that byte. A byte 26 is never taken, so the text stays
// ended once it is the next byte.
//
// `line_feed_owed` is set when a line ended at a CR: the LF right after it, if there is one,
// belongs to that line end and is passed over before anything else is read. It is not looked
// for earlier, so that a line typed on a terminal is had without waiting for the next one.

// Whether the text has ended: no byte is left, or the next one is 26.
template <typename Bytes>
bool text_ended(Bytes& bytes, bool& line_feed_owed) {
  if (line_feed_owed) {
    line_feed_owed = false;
    if (bytes.peek() == kLineFeed) bytes.take();
  }
  const int next = bytes.peek();
  return next == kNoByte || next == kEndOfText;
}

// The next line: the bytes up to its CR, or up to the end of the text for a last line without
// one; its first 255 bytes are kept and the rest is passed over. An empty line once the text
// has ended.
template <typename Bytes>
ShortText read_line_by_rule(Bytes& bytes, bool& line_feed_owed) {
  char kept[ShortText::kMaxLength];
  std::size_t length = 0;
  if (text_ended(bytes, line_feed_owed)) return ShortText();
  for (int byte = bytes.peek(); byte != kNoByte && byte != kEndOfText; byte = bytes.peek()) {
    bytes.take();
    if (byte == kCarriageReturn) {
      line_feed_owed = true;
      break;
    }
    if (length < ShortText::kMaxLength) kept[length++] = static_cast<char>(byte);
  }
  return ShortText(std::string_view(kept, length));
}

}  // namespace luvic
