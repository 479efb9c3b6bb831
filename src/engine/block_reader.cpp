// BlockReader: the line rule's lines, found a block at a time.
#include "engine/block_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/line_rule.hpp"
#include "engine/find_byte.hpp"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace luvic::engine {

namespace {

constexpr std::size_t kBlockSize = 128 * 1024;
// Bytes after the block's end that searches and copies in whole steps may read.
constexpr std::size_t kBlockSlack = std::max(BlockReader::kViewSlack, BlockReader::kLinesSlack);

std::size_t count_carriage_returns(const std::uint8_t* bytes, std::size_t size) {
  std::size_t total = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Each byte lane counts up to 255 matches before the lanes are summed: one sum per 8 KiB.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  const __m128i zero = _mm_setzero_si128();
  while (size >= 32) {
    const std::size_t steps = std::min<std::size_t>(size / 32, 255);
    __m128i first = zero;
    __m128i second = zero;
    for (std::size_t k = 0; k < steps; ++k) {
      const __m128i* at = reinterpret_cast<const __m128i*>(bytes + 32 * k);
      first = _mm_sub_epi8(first, _mm_cmpeq_epi8(_mm_loadu_si128(at), wanted));
      second = _mm_sub_epi8(second, _mm_cmpeq_epi8(_mm_loadu_si128(at + 1), wanted));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(first, zero), _mm_sad_epu8(second, zero));
    total += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    bytes += 32 * steps;
    size -= 32 * steps;
  }
#endif
  for (std::size_t i = 0; i < size; ++i) total += bytes[i] == kCarriageReturn;
  return total;
}

// Index of the last CR in bytes[0, size), or `size` when there is none.
std::size_t find_last_carriage_return(const std::uint8_t* bytes, std::size_t size) {
#ifdef __GLIBC__
  const void* found = memrchr(bytes, kCarriageReturn, size);
  return found ? static_cast<const std::uint8_t*>(found) - bytes : size;
#else
  // memrchr is the GNU C library's (and the BSDs'), not Windows' or macOS's.
  for (std::size_t i = size; i > 0; --i) {
    if (bytes[i - 1] == kCarriageReturn) return i - 1;
  }
  return size;
#endif
}

}  // namespace

LineCheckpoints::LineStart LineCheckpoints::nearest(std::uint64_t line) const {
  LineStart best;
  for (std::size_t i = 0; i < size_ && starts_[i].line <= line; ++i) best = starts_[i];
  return best;
}

void LineCheckpoints::offer(LineStart start) {
  if (offers_++ % spacing_ != 0) return;
  if (size_ == kMaxCheckpoints) {
    // Keeps every second one, and from now on takes every second offer it used to take.
    for (std::size_t i = 0; i < kMaxCheckpoints / 2; ++i) starts_[i] = starts_[2 * i];
    size_ = kMaxCheckpoints / 2;
    spacing_ *= 2;
  }
  starts_[size_++] = start;
}

BlockReader::BlockReader(InputFile& file)
    : file_(file), buffer_(make_page_block(kBlockSize + kBlockSlack)) {}

bool BlockReader::fill() {
  if (begin_ < end_) return true;
  if (file_ended_) return false;
  buffer_offset_ += end_;
  begin_ = end_ = eof_mark_ = 0;
  ReadResult got = file_.read(std::span(buffer_.get(), kBlockSize));
  if (got.error.failed()) error_ = std::move(got.error);
  if (error_.failed() || got.count == 0) {
    file_ended_ = true;
    return false;
  }
  end_ = got.count;
  // Searches may look a few bytes past the end: let them find nothing there.
  std::memset(buffer_.get() + end_, 0, kBlockSlack);
  const void* mark = std::memchr(buffer_.get(), kEndOfText, end_);
  eof_mark_ = mark ? static_cast<const std::uint8_t*>(mark) - buffer_.get() : end_;
  return true;
}

std::span<const std::uint8_t> BlockReader::Bytes::at_hand() {
  if (reader.begin_ == reader.end_) reader.fill();
  return std::span(reader.buffer_.get() + reader.begin_, reader.eof_mark_ - reader.begin_);
}

void BlockReader::owe_line_feed() {
  lf_owed_ = begin_ == end_;
  if (!lf_owed_ && buffer_[begin_] == kLineFeed) ++begin_;
}

bool BlockReader::ended() {
  Bytes bytes{*this};
  return text_ended(bytes, lf_owed_);
}

std::string_view BlockReader::take_lines_to(std::size_t carriage_return) {
  const char* from = reinterpret_cast<const char*>(buffer_.get() + begin_);
  begin_ = carriage_return + 1;
  owe_line_feed();
  return std::string_view(from,
                          buffer_.get() + begin_ - reinterpret_cast<const std::uint8_t*>(from));
}

std::string_view BlockReader::read_line_by_rule() {
  Bytes bytes{*this};
  const ShortText line = luvic::read_line_by_rule(bytes, lf_owed_);
  if (lf_owed_) owe_line_feed();
  std::memcpy(spill_, line.view().data(), line.length());
  return std::string_view(spill_, line.length());
}

std::string_view BlockReader::read_line_view() {
  // Most lines start and end inside the block: the line is the bytes before the first CR.
  if (!lf_owed_ && begin_ < eof_mark_) {
    const char* from = reinterpret_cast<const char*>(buffer_.get() + begin_);
    const std::size_t rest = eof_mark_ - begin_;
    const std::size_t length = find_byte_in_slack(from, rest, kCarriageReturn);
    if (length < rest) {
      begin_ += length + 1;
      owe_line_feed();
      return std::string_view(from, std::min(length, ShortText::kMaxLength));
    }
  }
  return read_line_by_rule();
}

std::string_view BlockReader::read_lines_view() {
  const std::string_view no_lines(reinterpret_cast<const char*>(buffer_.get()), 0);
  if (ended()) return no_lines;
  const std::size_t size = eof_mark_ - begin_;
  const std::size_t last = find_last_carriage_return(buffer_.get() + begin_, size);
  if (last == size) return no_lines;
  return take_lines_to(begin_ + last);
}

std::uint64_t BlockReader::skip_lines(std::uint64_t n) {
  std::uint64_t skipped = 0;
  while (skipped < n && !ended()) {
    const std::uint8_t* from = buffer_.get() + begin_;
    const std::size_t size = eof_mark_ - begin_;
    const std::uint64_t wanted = n - skipped;
    // A block's line ends are counted at once; only the block holding the last wanted one is
    // walked line by line.
    const std::size_t ends_here = count_carriage_returns(from, size);
    if (ends_here == 0) {
      read_line_by_rule();
      ++skipped;
    } else if (ends_here < wanted) {
      take_lines_to(begin_ + find_last_carriage_return(from, size));
      skipped += ends_here;
    } else {
      std::size_t at = begin_;
      for (std::uint64_t found = 0; found < wanted; ++found) {
        const void* cr = std::memchr(buffer_.get() + at, kCarriageReturn, eof_mark_ - at);
        at = static_cast<const std::uint8_t*>(cr) - buffer_.get() + 1;
      }
      take_lines_to(at - 1);
      skipped += wanted;
    }
  }
  return skipped;
}

BlockReader::LineCount BlockReader::count_lines(LineCheckpoints* checkpoints) {
  LineCount count;
  while (!ended()) {
    const std::uint8_t* from = buffer_.get() + begin_;
    const std::size_t size = eof_mark_ - begin_;
    const std::size_t ends_here = count_carriage_returns(from, size);
    if (ends_here == 0) {
      count.last_line_start = position();
      read_line_by_rule();
      ++count.lines;
      continue;
    }
    // The last whole line starts after the line end before its CR, or here when it is alone.
    const std::size_t last = find_last_carriage_return(from, size);
    std::size_t start = 0;
    if (ends_here >= 2) {
      start = find_last_carriage_return(from, last) + 1;
      start += from[start] == kLineFeed;
    }
    count.last_line_start = position() + start;
    count.lines += ends_here;
    take_lines_to(begin_ + last);
    if (checkpoints) {
      checkpoints->offer(lf_owed_ ? LineCheckpoints::LineStart{count.lines, count.last_line_start}
                                  : LineCheckpoints::LineStart{count.lines + 1, position()});
    }
  }
  return count;
}

bool BlockReader::seek(std::uint64_t offset) {
  if (file_.seek(offset).failed()) return false;
  buffer_offset_ = offset;
  begin_ = end_ = eof_mark_ = 0;
  file_ended_ = lf_owed_ = false;
  return true;
}

}  // namespace luvic::engine
