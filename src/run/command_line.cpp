// parse_command_line: -I: and -O: found in the first two arguments joined; usage_requested: a '?'.
#include "run/command_line.hpp"

#include <algorithm>

namespace luvic {

namespace {

// Takes the template and output names out of the command line. parse_command_line builds one
// CommandText from the first two arguments, and option_name searches it once for each marker.
// Markers are matched in the upper-cased copy and names are cut from both copies at the same
// offsets, so the two copies must stay equal in length. usage_requested stands apart and reads the
// raw first argument.
constexpr std::size_t kNameLimit = 80;
constexpr std::string_view kInputMarker = "-I:";
constexpr std::string_view kOutputMarker = "-O:";

// The first two arguments joined by a blank, as typed and upper-cased, and where the first one
// ends (0-based: the joining blank, or the text's end when the first argument fills it).
struct CommandText {
  ShortText typed;
  ShortText upper;
  std::size_t first_end = 0;
};

CommandText command_text(Arguments arguments) {
  CommandText text;
  text.typed = ShortText(arguments.size() > 0 ? arguments[0] : std::string_view());
  text.first_end = text.typed.length();
  text.typed.push_back(' ');
  text.typed.append(arguments.size() > 1 ? arguments[1] : std::string_view());
  // Only a-z change, byte for byte, so an offset found in upper also holds in typed.
  for (char c : text.typed.view()) {
    text.upper.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  }
  return text;
}

struct Name {
  ShortText upper;
  ShortText typed;
};

Name option_name(const CommandText& text, std::string_view marker, std::string_view fallback) {
  const std::string_view upper = text.upper.view();
  const std::size_t at = upper.find(marker);
  // Only a missing marker gives the default; a marker with nothing after it gives an empty name.
  if (at == std::string_view::npos) return {fallback, fallback};
  const std::size_t start = at + marker.size();
  const std::size_t argument_end = start <= text.first_end ? text.first_end : upper.size();
  std::size_t end = argument_end;
  // In the single argument "-I:A B -O:C" the blank at 4 is followed by "B -" and passed over; the
  // one at 6 is followed by "-O:", so the name is "A B".
  for (std::size_t blank = upper.find(' ', start); blank < argument_end;
       blank = upper.find(' ', blank + 1)) {
    const std::string_view next =
        upper.substr(blank + 1, std::min<std::size_t>(3, argument_end - blank - 1));
    if (next == kInputMarker || next == kOutputMarker) {
      end = blank;
      break;
    }
  }
  const std::size_t length = std::min(end - start, kNameLimit);
  // part counts from 1, start from 0.
  return {text.upper.part(start + 1, length), text.typed.part(start + 1, length)};
}

}  // namespace

void parse_command_line(Arguments arguments, RunState& state) {
  const CommandText text = command_text(arguments);
  const Name input = option_name(text, kInputMarker, kDefaultInputName);
  const Name output = option_name(text, kOutputMarker, kDefaultOutputName);
  state.input_name = input.upper;
  state.typed_input_name = input.typed;
  state.output_name = output.upper;
  state.typed_output_name = output.typed;
}

bool usage_requested(Arguments arguments) {
  return !arguments.empty() && arguments[0].find('?') != std::string_view::npos;
}

}  // namespace luvic
