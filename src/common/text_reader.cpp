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
  // A byte 26 ends the text: nothing from it on is read.
  const std::size_t end_of_text = first_of(std::span(block_.get(), size_), kEndOfText);
  file_ended_ = size_ == 0 || end_of_text < size_;
  size_ = end_of_text;
  return size_ > 0;
}

std::span<const std::uint8_t> TextReader::Bytes::at_hand() {
  if (reader.next_ == reader.size_) reader.fill();
  return std::span(reader.block_.get() + reader.next_, reader.size_ - reader.next_);
}

bool TextReader::ended() {
  Bytes bytes{*this};
  return text_ended(bytes, line_feed_owed_);
}

ShortText TextReader::read_line() {
  const bool a_line = !ended();
  Bytes bytes{*this};
  // Empty after the end; one return, so that the line is made where the caller keeps it.
  ShortText line = read_line_by_rule(bytes, line_feed_owed_);
  if (a_line) {
    ++lines_read_;
    if (watch_) watch_->line(lines_read_, line.view());
  }
  return line;
}

std::uint64_t TextReader::skip_lines(std::uint64_t n) {
  std::uint64_t skipped = 0;
  for (; skipped < n && !ended(); ++skipped) read_line();
  return skipped;
}

}  // namespace luvic
