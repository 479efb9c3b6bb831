// usable_windows_name: a drive letter's colon, and no other, and only characters that exist.
#include "platform/shared/windows_name.hpp"

namespace luvic {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where a drive letter's colon stands: after \\?\ or \\.\ (the paths past the name rules) or
// at the start.
std::size_t drive_colon(std::string_view name) {
  const bool prefixed = name.size() >= 4 && is_separator(name[0]) && is_separator(name[1]) &&
                        (name[2] == '?' || name[2] == '.') && is_separator(name[3]);
  return prefixed ? 5 : 1;
}

}  // namespace

bool usable_windows_name(std::string_view name) {
  if (name.find(kNoSuchCharacter) != std::string_view::npos) return false;
  const std::size_t drive = drive_colon(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && !(i == drive && is_letter(name[i - 1]))) return false;
  }
  return true;
}

}  // namespace luvic
