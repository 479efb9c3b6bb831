// DOS file names: the 79-character limit, backslashes, and case-insensitive matching.
#include "platform/shared/dos_name.hpp"

#include <algorithm>
#include <tuple>

namespace luvic {

std::string dos_path(std::string_view name) {
  std::string path(name.substr(0, kFileNameLimit));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::size_t match_dos_name(std::string_view wanted, const std::vector<std::string>& entries,
                           const std::function<bool(const std::string&)>& usable) {
  const std::string upper = ascii_upper(wanted);
  // (preference, spelling, index): the spelling as given, then upper-cased, then any other.
  std::vector<std::tuple<int, std::string_view, std::size_t>> candidates;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!same_ignoring_case(entries[i], wanted)) continue;
    const int preference = entries[i] == wanted ? 0 : entries[i] == upper ? 1 : 2;
    candidates.emplace_back(preference, entries[i], i);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const auto& [preference, spelling, index] : candidates) {
    if (usable(entries[index])) return index;
  }
  return std::string::npos;
}

}  // namespace luvic
