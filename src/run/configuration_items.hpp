// LUVIC.CFG's items one by one, with where each stood and the signs of a shifted file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.hpp"
#include "config/read_configuration.hpp"

namespace luvic {

struct ConfigurationItem {
  std::string_view name;  // "Sunday", "January", "no-mail text", "tagline file"
  ShortText value;
  std::uint64_t line = 0;          // counted from 1; 0 when the text ended before the item
  bool found_by_skipping = false;  // else taken as its line stands
};

// The 25 items in the file's order: the seven weekday names, the twelve month names, the no-mail
// text and the tagline file's name.
std::vector<ConfigurationItem> configuration_items(const RunState& state,
                                                   const ConfigurationLines& lines);

// What looks wrong with an item that was read (line above 0), in a user's words; nothing when it
// looks right. A weekday or month line taken as it stands warns when it is empty or starts with
// "#" (see shift_sign), or has blanks at either end, which would stay in the name.
std::vector<std::string> item_warnings(const ConfigurationItem& item);

// Whether the item is the usual sign of a line too many or too few above it: a weekday or month
// line taken as it stands that is empty or starts with "#" (a gap or a comment where a name
// belongs).
bool shift_sign(const ConfigurationItem& item);

}  // namespace luvic
