// The engine's line, its single pass above all, against the eight passes of record, on
// generated lines.
#include "engine/expand_line_fast.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "text/expand_line.hpp"

namespace luvic {
namespace {

const char* pick(std::mt19937& random, std::initializer_list<const char*> choices) {
  return *(choices.begin() + random() % choices.size());
}

TEST(EngineExpandLine, GivesWhatTheEightPassesOfRecordGive) {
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

    // The engine reads and writes past the line's end: both have their slack.
    char in[ShortText::kMaxLength + engine::EngineValues::kSlack] = {};
    char out[ShortText::kMaxLength + engine::EngineValues::kSlack];
    std::memcpy(in, line.data(), line.size());
    const engine::EngineValues values(state);
    const std::size_t length = engine::expand_line(std::string_view(in, line.size()), values, out);
    const VariableValues& v = values.texts;
    ASSERT_EQ(std::string_view(out, length), expand_line(ShortText(line), state).view())
        << "line: " << line << "\nweekday: " << v[0].view() << "\nmonth: " << v[3].view()
        << "\ncalls: " << v[5].view() << "\ntagline: " << v[6].view() << "\ntime: " << v[7].view();
  }
}

}  // namespace
}  // namespace luvic
