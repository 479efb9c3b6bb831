// TypedNames: the arguments as typed, beside their code page 437 bytes, to show a name as typed.
#include "platform/windows/typed_names.hpp"

#include <algorithm>

#include "platform/shared/windows_name.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

void TypedNames::add(std::wstring_view typed) {
  Argument argument;
  argument.typed = typed;
  argument.bytes = cp437_from_wide(typed);
  std::transform(argument.bytes.begin(), argument.bytes.end(), argument.bytes.begin(), upper_ascii);
  // One byte per character, a surrogate pair being one character, as cp437_from_wide takes them.
  for (std::size_t i = 0; i < typed.size(); ++i) {
    argument.starts.push_back(i);
    if (is_high_surrogate(typed[i]) && i + 1 < typed.size() && is_low_surrogate(typed[i + 1])) ++i;
  }
  argument.starts.push_back(typed.size());
  if (argument.starts.size() == argument.bytes.size() + 1)
    arguments_.push_back(std::move(argument));
}

std::wstring TypedNames::path_of(std::string_view name) const {
  std::wstring path = wide_path(name);
  const std::string_view used = name.substr(0, std::min(name.size(), path.size()));
  if (used.find(kNoSuchCharacter) == std::string_view::npos) return path;
  std::string wanted(used);
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), upper_ascii);
  for (const Argument& argument : arguments_) {
    const std::size_t at = argument.bytes.rfind(wanted);
    if (at == std::string::npos) continue;
    std::wstring typed;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (wanted[i] != kNoSuchCharacter) {
        typed += path[i];
        continue;
      }
      const std::size_t from = argument.starts[at + i];
      typed.append(argument.typed, from, argument.starts[at + i + 1] - from);
    }
    return typed;
  }
  return path;
}

}  // namespace luvic
