// make_bench_data: writes the large inputs the timing script needs, fast and reproducibly.
//
//   make_bench_data taglines FILE BYTES         CR LF lines of 20 to 120 printable bytes, then 26
//   make_bench_data base FILE RECORDS CALLS     128-byte records, about 5% personal mail
//   make_bench_data template FILE BYTES         lines of about 80 bytes with two or three variables
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// xorshift64*: the data need only look varied, not be good randomness.
class Bits {
 public:
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ULL;
  }
  std::uint64_t below(std::uint64_t n) { return (next() >> 11) % n; }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

class Output {
 public:
  explicit Output(const char* path) : file_(std::fopen(path, "wb")) {
    if (!file_) {
      std::perror(path);
      std::exit(1);
    }
    buffer_.reserve(kFlushAt + 1024);
  }
  ~Output() {
    flush();
    if (std::fclose(file_) != 0) std::exit(1);
  }
  std::string& text() { return buffer_; }
  void maybe_flush() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  std::uint64_t written() const { return written_ + buffer_.size(); }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) std::exit(1);
    written_ += buffer_.size();
    buffer_.clear();
  }
  std::FILE* file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

void printable(Bits& bits, std::string& out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(' ' + bits.below(95));
}

void taglines(const char* path, std::uint64_t bytes) {
  Bits bits;
  Output out(path);
  while (out.written() < bytes) {
    printable(bits, out.text(), 20 + bits.below(101));
    out.text() += "\r\n";
    out.maybe_flush();
  }
  out.text() += '\x1a';
}

void base(const char* path, std::uint64_t records, std::uint64_t calls) {
  Bits bits;
  Output out(path);
  for (std::uint64_t n = 0; n < records; ++n) {
    char record[128];
    std::memset(record, ' ', sizeof record);
    const bool personal = bits.below(20) == 0;
    std::memcpy(record, personal ? "PN" : "  ", 2);
    std::memcpy(record + 2, "20261220 0800", 12);
    // Calls of five characters and a blank, as the host fills short calls.
    const std::uint64_t call = bits.below(calls) % 10000;
    char digits[5] = {'C', static_cast<char>('0' + call / 1000),
                      static_cast<char>('0' + call / 100 % 10),
                      static_cast<char>('0' + call / 10 % 10), static_cast<char>('0' + call % 10)};
    std::memcpy(record + 14, digits, sizeof digits);
    std::memcpy(record + 20, "A message of the benchmark", 26);
    out.text().append(record, sizeof record);
    out.maybe_flush();
  }
}

void template_file(const char* path, std::uint64_t bytes) {
  static constexpr std::string_view kVariables[] = {"$d", "$J", "$D", "$M", "$A", "$P", "$S", "$T"};
  Bits bits;
  Output out(path);
  while (out.written() < bytes) {
    const std::size_t variables = 2 + bits.below(2);
    for (std::size_t v = 0; v < variables; ++v) {
      // Letters and blanks only, so that no stray "$" adds variables.
      for (std::size_t i = 0, n = 16 + bits.below(16); i < n; ++i) {
        out.text() += i % 6 == 5 ? ' ' : static_cast<char>('a' + bits.below(26));
      }
      out.text() += kVariables[bits.below(8)];
    }
    out.text() += "\r\n";
    out.maybe_flush();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "taglines") == 0) {
    taglines(argv[2], std::strtoull(argv[3], nullptr, 10));
  } else if (argc >= 5 && std::strcmp(argv[1], "base") == 0) {
    base(argv[2], std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10));
  } else if (argc >= 4 && std::strcmp(argv[1], "template") == 0) {
    template_file(argv[2], std::strtoull(argv[3], nullptr, 10));
  } else {
    std::fprintf(stderr, "usage: make_bench_data taglines|base|template FILE SIZE [CALLS]\n");
    return 2;
  }
  return 0;
}
