// Uncopyable: the base of the seam's interfaces, whose objects each stand for one thing of the
// machine (an open file, the clock, the terminal) and so are never copied.
#pragma once

namespace luvic {

class Uncopyable {
 public:
  Uncopyable() = default;
  Uncopyable(const Uncopyable&) = delete;
  Uncopyable& operator=(const Uncopyable&) = delete;

 protected:
  ~Uncopyable() = default;
};

}  // namespace luvic
