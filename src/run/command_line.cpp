// parse_command_line and usage_requested.
#include "run/command_line.hpp"

namespace luvic {

namespace {

constexpr std::size_t kNameLimit = 80;

ShortText command_text(Arguments arguments) {
  ShortText text(arguments.size() > 0 ? arguments[0] : std::string_view());
  text.push_back(' ');
  text.append(arguments.size() > 1 ? arguments[1] : std::string_view());
  std::string_view bytes = text.view();
  ShortText upper;
  for (char c : bytes) upper.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  return upper;
}

ShortText option_name(const ShortText& command, std::string_view marker,
                      std::string_view default_name) {
  std::size_t at = command.find(marker);
  if (at == 0) return default_name;
  ShortText rest = command.part(at + marker.size());
  std::size_t blank = rest.find(" ");
  return rest.first(blank == 0 ? kNameLimit : std::min(blank - 1, kNameLimit));
}

}  // namespace

void parse_command_line(Arguments arguments, RunState& state) {
  ShortText command = command_text(arguments);
  state.input_name = option_name(command, "-I:", kDefaultInputName);
  state.output_name = option_name(command, "-O:", kDefaultOutputName);
}

bool usage_requested(Arguments arguments) {
  return !arguments.empty() && arguments[0].find('?') != std::string_view::npos;
}

}  // namespace luvic
