// trim_left and trim_right: blanks (32 only) off either end of a text.
#pragma once

#include "common/short_text.hpp"

namespace luvic {

// Removes leading blanks (character 32 only; tabs stay).
ShortText trim_left(const ShortText& text);
// Removes trailing blanks (character 32 only; tabs stay).
ShortText trim_right(const ShortText& text);

}  // namespace luvic
