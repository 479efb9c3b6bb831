// The fixed texts of the screen and of the messages, in code page 437.
#pragma once

#include <string_view>

namespace luvic {

// "■ LUVIC V4.02", four blanks and the makers' notice: 50 characters, on the header and in the
// early-end messages.
inline constexpr std::string_view kBanner = "\xFE LUVIC V4.02    Copyright 2026, the luvic authors";
static_assert(kBanner.size() == 50);

// 31 blanks, the program's name and version, 30 blanks.
inline constexpr std::string_view kTitleLine =
    "                               LUVIC Version 4.02                              ";
static_assert(kTitleLine.size() == 79);

inline constexpr std::string_view kFooter =
    "  LUVIC V4.02 \xB3 Copyright 2026, the luvic authors \xB3 news and mail for TSTHOST   ";
static_assert(kFooter.size() == 80);

inline constexpr std::string_view kInfoWindowTitle =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "[ LUVIC Info ]";
static_assert(kInfoWindowTitle.size() == 21);

inline constexpr std::string_view kOriginWindowTitle = "[ OriGin: ]";
inline constexpr std::string_view kInputLabel = "Inputfile  : ";
inline constexpr std::string_view kOutputLabel = "Outputfile : ";
inline constexpr std::string_view kMailLabel = "Personal mail for: ";
inline constexpr std::string_view kCountLabel = " active message(s)! ";
inline constexpr std::string_view kNotFound = "NOT found!!!";

}  // namespace luvic
