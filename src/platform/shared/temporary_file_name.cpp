// temporary_file_name: ".luvic-", ten letters and digits drawn from the caller's state, ".tmp".
#include "platform/shared/temporary_file_name.hpp"

namespace luvic {

std::string temporary_file_name(std::uint64_t& state) {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".luvic-";
  for (int i = 0; i < 10; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    name += kDigits[(state >> 33) % 36];
  }
  return name + ".tmp";
}

}  // namespace luvic
