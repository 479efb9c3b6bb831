// configuration_items: LUVIC.CFG's 21 items named; item_warnings and shift_sign judge each one.
#include "run/configuration_items.hpp"

#include <array>

namespace luvic {

namespace {

// Turns what was read from LUVIC.CFG into one flat list in the file's order, pairing each value
// with its label and line, and judges single items from that list. The flag set while listing
// decides whether an item is judged at all.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
// The empty first entry lets a month's number, 1 to 12, index this table, month_names and the line
// numbers alike.
constexpr std::array<std::string_view, 13> kMonths = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

}  // namespace

std::vector<ConfigurationItem> configuration_items(const RunState& state,
                                                   const ConfigurationLines& lines) {
  std::vector<ConfigurationItem> items;
  for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
    // Only the first weekday, and below the first month, count as found by skipping.
    items.push_back({kWeekdays[i], state.weekday_names[i], lines.weekday_names[i], i == 0});
  }
  for (std::size_t m = 1; m < kMonths.size(); ++m) {
    items.push_back({kMonths[m], state.month_names[m], lines.month_names[m], m == 1});
  }
  items.push_back({"no-mail text", state.no_mail_text, lines.no_mail_text, true});
  items.push_back({"tagline file", state.tagline_file, lines.tagline_file, true});
  return items;
}

std::vector<std::string> item_warnings(const ConfigurationItem& item) {
  std::vector<std::string> warnings;
  std::string_view value = item.value.view();
  if (item.found_by_skipping) return warnings;
  const std::string name(item.name);
  // The empty test comes first because front and back need at least one character; the chain gives
  // one warning at most.
  if (value.empty()) {
    warnings.push_back("is empty, so " + name + " has no name");
  } else if (value.front() == '#') {
    warnings.push_back("starts with \"#\": here that is no comment but " + name + "'s name");
  } else if (value.front() == ' ' || value.back() == ' ') {
    warnings.push_back("has blanks at its start or end, which stay in " + name + "'s name");
  }
  return warnings;
}

bool shift_sign(const ConfigurationItem& item) {
  const std::string_view value = item.value.view();
  return item.line > 0 && !item.found_by_skipping && (value.empty() || value.front() == '#');
}

}  // namespace luvic
