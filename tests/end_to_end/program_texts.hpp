// The program's fixed texts as they reach standard error or a terminal: UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace luvic::e2e {

inline constexpr std::string_view kBannerText =
    "\u25A0 LUVIC V4.02    Copyright 2026, the luvic authors";
inline constexpr std::string_view kIoError = "\u25A0  I/O error!...";

// The four lines of an early end before the header: empty, banner, the message, empty.
inline std::string early_end_lines(std::string_view message) {
  return "\n" + std::string(kBannerText) + "\n" + std::string(message) + "\n\n";
}

// The usage text's twelve lines, blanks at their ends trimmed.
inline constexpr std::string_view kUsageLines =
    "\n"
    "  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]\n"
    "         Default:  LUVIC.TXT      TSTLUVIC.TXT\n"
    "\n"
    " Variables which could be used in Inputfile are:\n"
    " --------------------------------------------------------------\n"
    " $S = Tagline.                                    $M = Month.\n"
    " $P = Call(s) which have personal mail.           $J = Year.\n"
    " $A = Number of active messages.                  $T = Time.\n"
    " $D = Date.                                       $d = Weekday.\n"
    " --------------------------------------------------------------\n"
    "\n";

}  // namespace luvic::e2e
