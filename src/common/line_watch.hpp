// LineWatch: a look at each line a text's reader hands out, for the set-up check only.
#pragma once

#include <cstdint>
#include <string_view>

namespace luvic {

// Told of every line TextReader::read_line gives, in order, and of no read after the end. A
// stage given one reads its text line by line, so that every line it reads is seen.
class LineWatch {
 public:
  // Line `number` (counted from 1) as the reader gave it: at most its first 255 characters.
  virtual void line(std::uint64_t number, std::string_view text) = 0;

 protected:
  ~LineWatch() = default;
};

}  // namespace luvic
