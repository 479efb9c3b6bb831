// The DOS line rule, stated once over any source of a text's bytes: the code of record reads by
// it, and the speed engine takes it for every line its shortcuts do not cover.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/short_text.hpp"

namespace luvic {

inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kEndOfText = 26;

// A source of a text's bytes: at_hand() is the next bytes it has read (reading more when none is
// left), empty once the text has ended; take(n) passes over the first n of them. The text ends
// at the end of the file, at a read error, or at its first byte 26: the source gives nothing
// from the 26 on.
//
// `line_feed_owed` is set when a line ended at a CR: the LF right after it, if there is one,
// belongs to that line end and is passed over before anything else is read. It is not looked
// for earlier, so that a line typed on a terminal is had without waiting for the next one.

// Where `byte` first stands in `bytes`, or bytes.size().
inline std::size_t first_of(std::span<const std::uint8_t> bytes, std::uint8_t byte) {
  const void* found = bytes.empty() ? nullptr : std::memchr(bytes.data(), byte, bytes.size());
  return found ? static_cast<const std::uint8_t*>(found) - bytes.data() : bytes.size();
}

// Whether the text has ended.
template <typename Bytes>
bool text_ended(Bytes& bytes, bool& line_feed_owed) {
  if (line_feed_owed) {
    line_feed_owed = false;
    const std::span<const std::uint8_t> next = bytes.at_hand();
    if (!next.empty() && next.front() == kLineFeed) bytes.take(1);
  }
  return bytes.at_hand().empty();
}

// The next line: the bytes up to its CR, or up to the end of the text for a last line without
// one; its first 255 bytes are kept and the rest is passed over. An empty line once the text
// has ended.
template <typename Bytes>
ShortText read_line_by_rule(Bytes& bytes, bool& line_feed_owed) {
  ShortText line;
  if (text_ended(bytes, line_feed_owed)) return line;
  for (std::span<const std::uint8_t> run = bytes.at_hand(); !run.empty(); run = bytes.at_hand()) {
    const std::size_t part = first_of(run, kCarriageReturn);
    line.append(std::string_view(reinterpret_cast<const char*>(run.data()), part));
    bytes.take(part);
    if (part < run.size()) {
      bytes.take(1);
      line_feed_owed = true;
      break;
    }
  }
  return line;
}

}  // namespace luvic
