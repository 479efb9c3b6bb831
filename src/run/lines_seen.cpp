// LinesSeen.
#include "run/lines_seen.hpp"

#include "run/utf8_letters.hpp"

namespace luvic {

namespace {

constexpr char kLineFeed = 10;

}  // namespace

void LinesSeen::line(std::uint64_t number, std::string_view text) {
  if (first_line_feed_ == 0 && text.find(kLineFeed) != std::string_view::npos) {
    first_line_feed_ = number;
  }
  if (!holds_utf8_letters(text)) return;
  if (first_utf8_line_ == 0) {
    first_utf8_line_ = number;
    first_utf8_text_ = ShortText(text.substr(0, kShownLength));
  }
  ++utf8_lines_;
}

}  // namespace luvic
