// LinesSeen: what the lines a stage read showed the set-up check: Linux line ends, UTF-8 text.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/line_watch.hpp"
#include "common/short_text.hpp"

namespace luvic {

class LinesSeen final : public LineWatch {
 public:
  void line(std::uint64_t number, std::string_view text) override;

  // The first line holding a line feed, or 0: the sign of Linux line ends, which DOS text does
  // not know.
  std::uint64_t first_line_feed() const { return first_line_feed_; }
  // The lines that hold UTF-8 letters (holds_utf8_letters): how many, the first one's number (0
  // for none) and its first kShownLength characters.
  static constexpr std::size_t kShownLength = 60;
  std::uint64_t utf8_lines() const { return utf8_lines_; }
  std::uint64_t first_utf8_line() const { return first_utf8_line_; }
  const ShortText& first_utf8_text() const { return first_utf8_text_; }

 private:
  std::uint64_t first_line_feed_ = 0;
  std::uint64_t utf8_lines_ = 0;
  std::uint64_t first_utf8_line_ = 0;
  ShortText first_utf8_text_;
};

}  // namespace luvic
