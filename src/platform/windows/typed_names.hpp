// TypedNames: the command line's arguments as typed, so that a name holding a character code
// page 437 lacks is shown to people as it was typed, not with the byte that stands in for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace luvic {

class TypedNames {
 public:
  // Keeps an argument as typed, with the code page 437 bytes the run takes it as.
  void add(std::wstring_view typed);

  // `name` (code page 437 bytes, from an argument, its ASCII letters perhaps upper-cased) as a
  // wide path, as wide_path makes it; where an argument kept holds the name, each character the
  // code page lacks is the one typed there (its ASCII letters upper-cased as in the name).
  std::wstring path_of(std::string_view name) const;

 private:
  struct Argument {
    std::wstring typed;
    std::string bytes;                // cp437_from_wide(typed), its ASCII letters upper-cased
    std::vector<std::size_t> starts;  // where in `typed` each byte's character starts, and the end
  };
  std::vector<Argument> arguments_;
};

}  // namespace luvic
