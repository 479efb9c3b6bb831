// TextWriter.
#include "common/text_writer.hpp"

#include <cstring>

#include "common/copy_short.hpp"

namespace luvic {

namespace {

// As large as the output's own buffer, so that the output passes each block on to the file
// directly instead of copying it once more.
constexpr std::size_t kBlockSize = 256 * 1024;
// A line, its CR LF, and room for copies in whole steps to run past it.
constexpr std::size_t kLineRoom = ShortText::kMaxLength + 2 + 16;

}  // namespace

TextWriter::TextWriter(OutputFile& file)
    : file_(file), block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

bool TextWriter::pass_on() {
  if (!failed_ && used_ > 0) failed_ = !file_.write(std::string_view(block_.get(), used_));
  used_ = 0;
  return !failed_;
}

char* TextWriter::line_room() {
  if (used_ + kLineRoom > kBlockSize) pass_on();
  return block_.get() + used_;
}

bool TextWriter::end_line(std::size_t length) {
  if (failed_) return false;
  char* end = block_.get() + used_ + length;
  end[0] = '\r';
  end[1] = '\n';
  used_ += length + 2;
  return true;
}

bool TextWriter::write_line(std::string_view line) {
  line = line.substr(0, ShortText::kMaxLength);
  char* room = line_room();
  copy_short(room, line.data(), line.size());
  return end_line(line.size());
}

bool TextWriter::finish() {
  if (!pass_on()) return false;
  failed_ = !file_.flush() || !file_.commit();
  return !failed_;
}

}  // namespace luvic
