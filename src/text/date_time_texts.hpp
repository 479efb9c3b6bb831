// The date and time values: build_date_time_texts and the New Year rule, apply_new_year.
#pragma once

#include "common/run_state.hpp"
#include "platform/interfaces/clock.hpp"

namespace luvic {

// The tagline of 1 January, 41 characters of code page 437.
inline constexpr std::string_view kNewYearText =
    "  \xF8 \xF9 ZiZo-zE \xF9 . ..Happy New Year!!!....";
static_assert(kNewYearText.size() == 41);

// Reads the date (year, month, day, weekday; month_text from month_names) and then the time
// (hour, minute, second; time_text as HH:MM:SS).
void build_date_time_texts(RunState& state, Clock& clock);

// Reads the date again into year, month, day and weekday (month_text stays) and, on 1 January,
// replaces tagline by kNewYearText.
void apply_new_year(RunState& state, Clock& clock);

}  // namespace luvic
