// DOS file names: the 79-character limit, backslashes, and case-insensitive matching.
#include "platform/dos_name.hpp"

#include <algorithm>

namespace luvic {

std::string dos_path(const ShortText& name) {
  std::string path(name.view().substr(0, kFileNameLimit));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

namespace {

// Only A to Z change, whatever the locale, so bytes above 127 must match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::size_t match_dos_name(std::string_view wanted, const std::vector<std::string>& entries) {
  std::size_t best = std::string::npos;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == wanted) return i;
    if (same_ignoring_case(entries[i], wanted) &&
        (best == std::string::npos || entries[i] < entries[best])) {
      best = i;
    }
  }
  return best;
}

}  // namespace luvic
