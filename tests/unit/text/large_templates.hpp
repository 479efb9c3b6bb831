// Large generated templates, each a shape of lines, and the run texts they are expanded with.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "common/run_state.hpp"

namespace luvic {

struct ValuesCase {
  const char* name;
  std::string weekday;
  std::string month;
  std::string tagline;
};

inline const ValuesCase kValuesCases[] = {
    {"PlainValues", "Sunday", "December", "A tagline"},
    {"EmptyValues", "", "", ""},
    {"LongValues", std::string(70, 'w'), "M", std::string(200, 't')},
    // A "$" in a value leaves only the eight passes themselves to give the result.
    {"ValuesHoldingDollars", "Sun$", "$T", "$S"},
};

// A template made of lines built from `pieces`, each ended by one of `line_ends`, until it
// holds `bytes` bytes.
inline std::string make_template(std::size_t bytes, const std::vector<std::string>& pieces,
                                 const std::vector<std::string>& line_ends,
                                 std::size_t pieces_a_line) {
  std::mt19937 random(7);
  std::string text;
  while (text.size() < bytes) {
    for (std::size_t n = random() % (pieces_a_line + 1); n > 0; --n) {
      text += pieces[random() % pieces.size()];
    }
    text += line_ends[random() % line_ends.size()];
  }
  return text;
}

struct TemplateShape {
  const char* name;
  std::string bytes;
};

inline const std::string kPlain = "Text of a line without variables, box \xC4\xC4 and tab \t. ";
inline const std::string kLongRun(300, 'x');

inline const TemplateShape kShapes[] = {
    // Plain lines go out in spans longer than the output's blocks.
    {"PlainCrLfLines", make_template(1 << 20, {kPlain, "abc "}, {"\r\n"}, 4)},
    {"PlainLinesEndedByCrAlone", make_template(300000, {kPlain}, {"\r", "\r\n"}, 3)},
    {"LinesWithVariables",
     make_template(1 << 20, {"$d", "$J", "$D", "$M", "$A", "$P", "$S", "$T", "words ", kPlain},
                   {"\r\n"}, 6)},
    // Lines past 255 characters, a lone LF, "$" before a variable, before a line end and at
    // the end of a line, a line the values make too long, and empty lines.
    {"EveryKindOfLine",
     make_template(
         700000, {"$d", "$S", "$T", "$$d", "$", "$$", "$\r", "T", "\n", kLongRun, kPlain, "$M$M$M"},
         {"\r\n", "\r", "\r\n\r\n", "\r\r\n"}, 5)},
    {"ByteTwentySixEndsTheText",
     make_template(400000, {"$D", kPlain}, {"\r\n"}, 3) + "$D\x1a" + "after\r\n"},
    {"LastLineWithoutLineEnd", make_template(300000, {"$J", kPlain}, {"\r\n"}, 3) + "$J end"},
};

// The run's state with a case's texts and fixed numbers, calls and time.
inline RunState state_for(const ValuesCase& values) {
  RunState state;
  state.weekday = 3;
  state.weekday_names[3] = ShortText(values.weekday);
  state.month_text = ShortText(values.month);
  state.tagline = ShortText(values.tagline);
  state.year = 2026;
  state.day = 21;
  state.active_count = 1048576;
  state.mail_calls = "DK1AB PA3XYZ";
  state.time_text = "08:15";
  return state;
}

}  // namespace luvic
