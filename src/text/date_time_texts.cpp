// The clock read into the date, its month's name and HH:MM:SS, and again for the New Year tagline.
#include "text/date_time_texts.hpp"

namespace luvic {

namespace {

// Copies clock readings into the run state and derives the display texts from them; both entry
// points read the date afresh through take_date.
void take_date(RunState& state, const ClockDate& date) {
  state.year = date.year;
  state.month = date.month;
  state.day = date.day;
  state.weekday = date.weekday;
}

ShortText two_digits(std::uint16_t value) {
  ShortText text = ShortText::number(value);
  // Positions in a ShortText count from 1, so the zero goes in front: 7 becomes "07".
  if (value < 10) text.insert(1, "0");
  return text;
}

}  // namespace

void build_date_time_texts(RunState& state, Clock& clock) {
  take_date(state, clock.date());
  // A month outside 1 to 12 leaves month_text as it was.
  if (state.month >= 1 && state.month <= 12) state.month_text = state.month_names[state.month];

  ClockTime time = clock.time();
  state.hour = time.hour;
  state.minute = time.minute;
  state.second = time.second;
  state.time_text =
      two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second);
}

void apply_new_year(RunState& state, Clock& clock) {
  take_date(state, clock.date());
  if (state.day == 1 && state.month == 1) state.tagline = kNewYearText;
}

}  // namespace luvic
