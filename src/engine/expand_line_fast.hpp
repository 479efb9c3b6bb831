// The speed engine's expansion of one template line: a single pass where that gives what the
// eight passes give, the eight passes of record (text/expand_line.hpp) everywhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/run_state.hpp"
#include "common/template_variables.hpp"

namespace luvic::engine {

// For each byte, the index in kTemplateVariables of the variable that "$" and it make, or -1.
inline constexpr std::array<std::int8_t, 256> kVariableOf = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t v = 0; v < kTemplateVariables.size(); ++v) {
    table[static_cast<unsigned char>(kTemplateVariables[v].letter)] = static_cast<std::int8_t>(v);
  }
  return table;
}();

// The variables' values and what the shortcuts need to know of them, made once for all lines.
struct EngineValues {
  static constexpr std::size_t kSlack = 16;  // bytes a line and its room need after their end

  explicit EngineValues(const RunState& state);
  VariableValues texts;
  // The same bytes with room after them, for copies in whole steps.
  struct Padded {
    char bytes[ShortText::kMaxLength + kSlack] = {};
    std::size_t length = 0;
  };
  std::array<Padded, kTemplateVariables.size()> padded;
  bool values_hold_dollar = false;  // then only the eight passes themselves give the result
  // What each value adds to a line's length, at least 0: their sum over a line's variables
  // bounds the line's length after every pass.
  std::array<std::size_t, kTemplateVariables.size()> growth{};
  std::size_t longest_value = 0;
};

// expand_line for a line of at most 255 bytes, written into `out` without a copy on the way;
// gives its length. kSlack bytes after the line's end must be readable, and `out` must have room
// for 255 + kSlack bytes (what lies past the length is of no meaning).
std::size_t expand_line(std::string_view line, const EngineValues& values, char* out);

}  // namespace luvic::engine
