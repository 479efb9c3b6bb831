// build_date_time_texts and apply_new_year with scripted clock readings.
#include "text/date_time_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"

namespace luvic {
namespace {

// Scripted clock readings go through build_date_time_texts, and in some tests on through
// apply_new_year, and the texts and numbers left in the RunState are compared with what the
// readings call for. Each test starts from a fresh configured() state, so the month names and the
// tagline are known beforehand. The order of calls matters: build_date_time_texts takes the first
// date and the time, and apply_new_year then takes a second date that overwrites the numbers but
// not the month text.
RunState configured() {
  RunState state;
  const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  // Month names are indexed by month number, so slot 1 takes months[0], "January", and slot 12
  // takes "December"; slot 0 is not filled here.
  for (int m = 1; m <= 12; ++m) state.month_names[m] = months[m - 1];
  state.tagline = "picked line";
  return state;
}

struct TimeCase {
  const char* name;
  ClockTime time;
  std::string expected;
};

class TimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, HasTwoDigitsForEachPart) {
  FakeClock clock;
  clock.times = {GetParam().time};
  RunState state = configured();
  build_date_time_texts(state, clock);
  EXPECT_EQ(state.time_text.view(), GetParam().expected);
  // The numbers are stored beside the padded text: 9, 5 and 3 stay numbers while the text reads
  // "09:05:03".
  EXPECT_EQ(state.hour, GetParam().time.hour);
  EXPECT_EQ(state.minute, GetParam().time.minute);
  EXPECT_EQ(state.second, GetParam().time.second);
}

// The fourth number of a reading leaves no trace in the text: 99 in LastSecond does not round
// 23:59:59 up.
INSTANTIATE_TEST_SUITE_P(Cases, TimeText,
                         testing::Values(TimeCase{"Morning", {9, 5, 3, 99}, "09:05:03"},
                                         TimeCase{"Afternoon", {14, 0, 7, 0}, "14:00:07"},
                                         TimeCase{"Midnight", {0, 0, 0, 0}, "00:00:00"},
                                         TimeCase{"LastSecond", {23, 59, 59, 99}, "23:59:59"},
                                         TimeCase{"Ten", {10, 10, 10, 0}, "10:10:10"}),
                         [](const auto& info) { return info.param.name; });

struct MonthCase {
  const char* name;
  std::uint16_t month;
  std::string expected;
};

class MonthText : public testing::TestWithParam<MonthCase> {};

TEST_P(MonthText, IsTheConfiguredName) {
  FakeClock clock;
  clock.dates = {{1997, GetParam().month, 5, 3}};
  RunState state = configured();
  // Only the case with month 4 meets this blank name, which must come through as an empty text.
  state.month_names[4] = "";
  build_date_time_texts(state, clock);
  EXPECT_EQ(state.month_text.view(), GetParam().expected);
  EXPECT_EQ(state.year, 1997);
  // An out-of-range month is still stored as read: 0 and 13 give an empty text, yet state.month
  // holds 0 or 13.
  EXPECT_EQ(state.month, GetParam().month);
  EXPECT_EQ(state.day, 5);
  EXPECT_EQ(state.weekday, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonthText,
                         testing::Values(MonthCase{"January", 1, "January"},
                                         MonthCase{"December", 12, "December"},
                                         MonthCase{"EmptyName", 4, ""},
                                         MonthCase{"MonthZeroLeavesItEmpty", 0, ""},
                                         MonthCase{"MonthThirteenLeavesItEmpty", 13, ""}),
                         [](const auto& info) { return info.param.name; });

TEST(DateTimeTexts, ClockIsReadDateTimeDate) {
  FakeClock clock;
  RunState state = configured();
  build_date_time_texts(state, clock);
  apply_new_year(state, clock);
  EXPECT_EQ(clock.readings, (std::vector<std::string>{"date", "time", "date"}));
}

struct NewYearCase {
  const char* name;
  ClockDate second_reading;
  std::string tagline;
};

const std::string kNewYear(kNewYearText);

class ApplyNewYear : public testing::TestWithParam<NewYearCase> {};

TEST_P(ApplyNewYear, ReplacesTheTaglineOnFirstJanuaryOnly) {
  FakeClock clock;
  clock.dates = {{2026, 12, 31, 4}, GetParam().second_reading};
  RunState state = configured();
  build_date_time_texts(state, clock);
  apply_new_year(state, clock);
  EXPECT_EQ(state.tagline.view(), GetParam().tagline);
  // The second reading is stored even when the tagline stays: SecondJanuary keeps "picked line"
  // but moves the state to 2027, month 1, day 2.
  EXPECT_EQ(state.year, GetParam().second_reading.year);
  EXPECT_EQ(state.month, GetParam().second_reading.month);
  EXPECT_EQ(state.day, GetParam().second_reading.day);
  EXPECT_EQ(state.weekday, GetParam().second_reading.weekday);
  EXPECT_EQ(state.month_text.view(), "December") << "made from the first reading only";
}

// Day and month must both be 1: SecondJanuary fails on the day alone, FirstFebruary on the month
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyNewYear,
    testing::Values(NewYearCase{"MidnightPassedOnNewYearsEve", {2027, 1, 1, 5}, kNewYear},
                    NewYearCase{"SecondJanuary", {2027, 1, 2, 6}, "picked line"},
                    NewYearCase{"FirstFebruary", {2027, 2, 1, 1}, "picked line"},
                    NewYearCase{"SameDay", {2026, 12, 31, 4}, "picked line"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
