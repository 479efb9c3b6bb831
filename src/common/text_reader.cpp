// TextReader: the line rule over the file's bytes, read a block at a time.
#include "common/text_reader.hpp"

#include <memory>
#include <span>
#include <utility>

#include "common/line_rule.hpp"

namespace luvic {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

TextReader::TextReader(InputFile& file)
    : file_(file), block_(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize)) {}

bool TextReader::fill() {
  if (file_ended_) return false;
  ReadResult got = file_.read(std::span(block_.get(), kBlockSize));
  next_ = 0;
  size_ = got.error.failed() ? 0 : got.count;
  if (got.error.failed()) error_ = std::move(got.error);
  file_ended_ = size_ == 0;
  return !file_ended_;
}

int TextReader::Bytes::peek() {
  if (reader.next_ == reader.size_ && !reader.fill()) return kNoByte;
  return reader.block_[reader.next_];
}

bool TextReader::ended() {
  Bytes bytes{*this};
  return text_ended(bytes, line_feed_owed_);
}

ShortText TextReader::read_line() {
  if (ended()) return ShortText();
  ++lines_read_;
  Bytes bytes{*this};
  ShortText line = read_line_by_rule(bytes, line_feed_owed_);
  if (watch_) watch_->line(lines_read_, line.view());
  return line;
}

std::uint64_t TextReader::skip_lines(std::uint64_t n) {
  std::uint64_t skipped = 0;
  for (; skipped < n && !ended(); ++skipped) read_line();
  return skipped;
}

}  // namespace luvic
