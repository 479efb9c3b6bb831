// BlockWriter: lines made in the block, handed to the file a whole block at a time.
#include "engine/block_writer.hpp"

#include <algorithm>
#include <cstring>

#include "engine/copy_short.hpp"

namespace luvic::engine {

namespace {

// A line, its CR LF, and room for copies in whole steps to run past it.
constexpr std::size_t kLineRoom = ShortText::kMaxLength + 2 + BlockWriter::kRoomSlack;

}  // namespace

BlockWriter::BlockWriter(OutputFile& file)
    : file_(file), block_(make_page_block(kBlockSize + kLineRoom)) {}

void BlockWriter::pass_on_block() {
  if (!failed()) {
    error_ = file_.write(std::string_view(reinterpret_cast<char*>(block_.get()), kBlockSize));
  }
  used_ -= kBlockSize;
  std::memcpy(block_.get(), block_.get() + kBlockSize, used_);
}

bool BlockWriter::write_lines(std::string_view lines) {
  while (!failed() && !lines.empty()) {
    const std::size_t part = std::min(lines.size(), kBlockSize - used_);
    std::memcpy(line_room(), lines.data(), part);
    used_ += part;
    lines.remove_prefix(part);
    if (used_ == kBlockSize) pass_on_block();
  }
  return !failed();
}

bool BlockWriter::write_line(std::string_view line) {
  line = line.substr(0, ShortText::kMaxLength);
  copy_short(line_room(), line.data(), line.size());
  return end_line(line.size());
}

FileError BlockWriter::finish() {
  if (!failed() && used_ > 0) {
    error_ = file_.write(std::string_view(reinterpret_cast<char*>(block_.get()), used_));
  }
  used_ = 0;
  if (!failed()) error_ = file_.flush();
  if (!failed()) error_ = file_.commit();
  return error_;
}

}  // namespace luvic::engine
