// trim_left and trim_right: the blanks counted off one end, and the text past them kept.
#include "common/trim.hpp"

namespace luvic {

ShortText trim_left(const ShortText& text) {
  // Counts from 0 while part counts from 1: after two blanks i is 2 and the rest starts at 3.
  std::size_t i = 0;
  while (i < text.length() && text[i] == ' ') ++i;
  return text.part(i + 1);
}

ShortText trim_right(const ShortText& text) {
  std::size_t n = text.length();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.first(n);
}

}  // namespace luvic
