// The lines of a text that would not fit a terminal of so many columns, counted in characters.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::test_support {

// Each line of the UTF-8 `text` longer than `columns` characters, with its length in front.
inline std::vector<std::string> lines_wider_than(std::string_view text, std::size_t columns) {
  std::vector<std::string> wide;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::size_t characters = 0;
    for (const char byte : line) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    if (characters > columns) wide.push_back(std::to_string(characters) + ": " + line);
  }
  return wide;
}

}  // namespace luvic::test_support
