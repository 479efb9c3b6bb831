// LinesSeen: each line a stage reads looked at for Linux line ends and UTF-8 text.
#include "run/lines_seen.hpp"

#include "common/line_rule.hpp"
#include "run/utf8_letters.hpp"

namespace luvic {

void LinesSeen::line(std::uint64_t number, std::string_view text) {
  if (first_line_feed_ == 0 && text.find(static_cast<char>(kLineFeed)) != std::string_view::npos) {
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
