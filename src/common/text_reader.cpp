// TextReader: lines, skips and counts over a block buffer.
#include "common/text_reader.hpp"

#include <cstring>

namespace luvic {

namespace {

constexpr std::size_t kBlockSize = 128 * 1024;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;

}  // namespace

TextReader::TextReader(InputFile& file)
    : file_(file), buffer_(std::make_unique<std::uint8_t[]>(kBlockSize)) {}

bool TextReader::fill() {
  if (begin_ < end_) return true;
  if (file_ended_ || text_ended_) return false;
  buffer_offset_ += end_;
  begin_ = end_ = eof_mark_ = 0;
  ReadResult got = file_.read(std::span(buffer_.get(), kBlockSize));
  if (got.failed) failed_ = true;
  if (got.failed || got.count == 0) {
    file_ended_ = true;
    return false;
  }
  end_ = got.count;
  const void* mark = std::memchr(buffer_.get(), kEndOfText, end_);
  eof_mark_ = mark ? static_cast<const std::uint8_t*>(mark) - buffer_.get() : end_;
  return true;
}

bool TextReader::ended() {
  if (text_ended_) return true;
  if (!fill()) return true;
  if (begin_ == eof_mark_ && eof_mark_ < end_) text_ended_ = true;
  return text_ended_;
}

std::size_t TextReader::find_line_stop(bool& stops_text) const {
  const void* cr = std::memchr(buffer_.get() + begin_, kCarriageReturn, eof_mark_ - begin_);
  stops_text = cr == nullptr && eof_mark_ < end_;
  return cr ? static_cast<const std::uint8_t*>(cr) - buffer_.get() : eof_mark_;
}

ShortText TextReader::read_line() {
  ShortText line;
  if (ended()) return line;
  ++lines_read_;
  while (fill()) {
    bool stops_text = false;
    std::size_t stop = find_line_stop(stops_text);
    if (line.length() < ShortText::kMaxLength) {
      line.append(std::string_view(reinterpret_cast<const char*>(buffer_.get() + begin_),
                                   stop - begin_));
    }
    begin_ = stop;
    if (stops_text) {
      text_ended_ = true;
      return line;
    }
    if (stop == end_) continue;
    ++begin_;  // the CR
    if (fill() && begin_ < eof_mark_ && buffer_[begin_] == kLineFeed) ++begin_;
    return line;
  }
  return line;
}

std::uint64_t TextReader::skip_lines(std::uint64_t n) {
  std::uint64_t skipped = 0;
  while (skipped < n && !ended()) {
    // Whole lines inside this buffer go without a copy.
    while (fill()) {
      bool stops_text = false;
      std::size_t stop = find_line_stop(stops_text);
      begin_ = stop;
      if (stops_text) {
        text_ended_ = true;
        break;
      }
      if (stop == end_) continue;
      ++begin_;
      if (fill() && begin_ < eof_mark_ && buffer_[begin_] == kLineFeed) ++begin_;
      break;
    }
    ++skipped;
  }
  lines_read_ += skipped;
  return skipped;
}

TextReader::LineCount TextReader::count_lines() {
  LineCount count;
  while (!ended()) {
    count.last_line_start = position();
    skip_lines(1);
    ++count.lines;
  }
  return count;
}

bool TextReader::seek(std::uint64_t offset) {
  if (!file_.seek(offset)) return false;
  buffer_offset_ = offset;
  begin_ = end_ = eof_mark_ = 0;
  file_ended_ = text_ended_ = false;
  return true;
}

}  // namespace luvic
