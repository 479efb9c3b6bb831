// Text written by a Linux editor in UTF-8, where the host reads code page 437.
#pragma once

#include <string_view>

namespace luvic {

// True when `bytes` are well-formed UTF-8 holding a non-ASCII letter ("ä", "ß", "é", "ж"): such
// a letter reaches the host as two or more code page 437 characters ("├ñ" for "ä").
bool holds_utf8_letters(std::string_view bytes);

}  // namespace luvic
