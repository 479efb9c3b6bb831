// RunState: the one record of a run, filled stage by stage and read by the stages after.
#pragma once

#include <array>
#include <cstdint>

#include "common/short_text.hpp"

namespace luvic {

struct RunState {
  // LUVIC.CFG
  std::array<ShortText, 7> weekday_names;  // 0 is Sunday
  std::array<ShortText, 13> month_names;   // 1 is January; entry 0 is never used
  ShortText no_mail_text;
  ShortText tagline_file;

  // The command line: the names upper-cased, as the screen shows them, and as typed, which is
  // the spelling a file is looked for by first.
  ShortText input_name;
  ShortText output_name;
  ShortText typed_input_name;
  ShortText typed_output_name;

  // TSTHOST.DMS. The count is kept whole: a base of 65,536 records or more shows its true size.
  std::uint64_t active_count = 0;
  ShortText mail_calls;

  // The clock
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t weekday = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  ShortText month_text;
  ShortText time_text;

  // The tagline file, or the New Year text on 1 January
  ShortText tagline;
};

}  // namespace luvic
