// expand_line's single pass against the eight passes done the plain way, on generated lines.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/expand_line.hpp"

namespace luvic {
namespace {

// The eight passes on a std::string: replace, cut to 255, search on after the inserted value.
std::string plain_expand(std::string line, const std::string (&values)[8]) {
  const char kLetters[] = "dJDMAPST";
  for (int v = 0; v < 8; ++v) {
    const std::string variable = {'$', kLetters[v]};
    std::size_t from = 0;
    while (from < line.size()) {
      std::size_t at = line.find(variable, from);
      if (at == std::string::npos) break;
      line.replace(at, 2, values[v]);
      if (line.size() > 255) line.resize(255);
      from = at + values[v].size();
    }
  }
  return line;
}

const char* pick(std::mt19937& random, std::initializer_list<const char*> choices) {
  return *(choices.begin() + random() % choices.size());
}

TEST(ExpandLineOnePass, GivesWhatTheEightPassesGive) {
  std::mt19937 random(42);
  for (int round = 0; round < 40000; ++round) {
    RunState state;
    state.weekday = 2;
    // Values that reach every rule: "$" inside, a first letter that makes a variable after a
    // "$", empty and one-character values that shrink the line, long ones that overflow it.
    auto value = [&]() -> ShortText {
      switch (random() % 6) {
        case 0:
          return ShortText();
        case 1:
          return pick(random, {"$", "a$", "$T", "x$d", "$S$"});
        case 2:
          return pick(random, {"T", "Sunday", "Dec", "q"});
        case 3:
          return ShortText(std::string(random() % 2 ? 120 : 254, 'w'));
        default:
          return pick(random, {"Tuesday", "October", "08:15", "DK1AB PA3XYZ", "tag"});
      }
    };
    state.weekday_names[2] = value();
    state.month_text = value();
    state.mail_calls = value();
    state.tagline = value();
    state.time_text = value();
    state.year = static_cast<std::uint16_t>(random() % 3000);
    state.day = static_cast<std::uint16_t>(random() % 32);
    state.active_count = random() % 2 ? random() % 10 : random();

    std::string line;
    const std::size_t target = random() % 4 == 0 ? 200 + random() % 56 : random() % 90;
    while (line.size() < target) {
      line += pick(random, {"$d", "$J", "$D", "$M", "$A", "$P", "$S", "$T", "$", "$$", "T", "d",
                            "ab", " ", "text of a line "});
    }
    line.resize(std::min<std::size_t>(line.size(), 255));

    const std::string values[8] = {std::string(state.weekday_names[2].view()),
                                   std::to_string(state.year),
                                   std::to_string(state.day),
                                   std::string(state.month_text.view()),
                                   std::to_string(state.active_count),
                                   std::string(state.mail_calls.view()),
                                   std::string(state.tagline.view()),
                                   std::string(state.time_text.view())};
    ASSERT_EQ(expand_line(ShortText(line), state).view(), plain_expand(line, values))
        << "line: " << line << "\nweekday: " << values[0] << "\nmonth: " << values[3]
        << "\ncalls: " << values[5] << "\ntagline: " << values[6] << "\ntime: " << values[7];
  }
}

}  // namespace
}  // namespace luvic
