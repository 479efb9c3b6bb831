// TextWriter: lines gathered into one page-aligned block, passed on to the file a block at a time.
#include "common/text_writer.hpp"

#include <algorithm>
#include <cstring>

#include "common/copy_short.hpp"

namespace luvic {

namespace {

// A line, its CR LF, and room for copies in whole steps to run past it.
constexpr std::size_t kLineRoom = ShortText::kMaxLength + 2 + TextWriter::kRoomSlack;

}  // namespace

TextWriter::TextWriter(OutputFile& file)
    : file_(file), block_(make_page_block(kBlockSize + kLineRoom)) {}

void TextWriter::pass_on_block() {
  if (!error_.failed()) {
    error_ = file_.write(std::string_view(reinterpret_cast<char*>(block_.get()), kBlockSize));
  }
  used_ -= kBlockSize;
  std::memcpy(block_.get(), block_.get() + kBlockSize, used_);
}

bool TextWriter::write_lines(std::string_view lines) {
  while (!error_.failed() && !lines.empty()) {
    const std::size_t part = std::min(lines.size(), kBlockSize - used_);
    std::memcpy(line_room(), lines.data(), part);
    used_ += part;
    lines.remove_prefix(part);
    if (used_ == kBlockSize) pass_on_block();
  }
  return !error_.failed();
}

bool TextWriter::write_line(std::string_view line) {
  line = line.substr(0, ShortText::kMaxLength);
  copy_short(line_room(), line.data(), line.size());
  return end_line(line.size());
}

FileError TextWriter::finish() {
  if (!error_.failed() && used_ > 0) {
    error_ = file_.write(std::string_view(reinterpret_cast<char*>(block_.get()), used_));
  }
  used_ = 0;
  if (error_.failed()) return error_;
  error_ = file_.flush();
  if (!error_.failed()) error_ = file_.commit();
  return error_;
}

}  // namespace luvic
