// TextReader: lines, skips and counts over a block buffer.
#include "common/text_reader.hpp"

#include <algorithm>
#include <cstring>

#include "common/find_byte.hpp"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace luvic {

namespace {

constexpr std::size_t kBlockSize = 128 * 1024;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;
// Bytes after the block's end that searches and copies in whole steps may read.
constexpr std::size_t kBlockSlack = std::max(TextReader::kViewSlack, TextReader::kLinesSlack);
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

TextReader::TextReader(InputFile& file)
    : file_(file), buffer_(make_page_block(kBlockSize + kBlockSlack)) {}

bool TextReader::fill() {
  if (begin_ < end_) return true;
  if (file_ended_ || text_ended_) return false;
  buffer_offset_ += end_;
  begin_ = end_ = eof_mark_ = 0;
  ReadResult got = file_.read(std::span(buffer_.get(), kBlockSize));
  if (got.error.failed() && !error_.failed()) error_ = got.error;
  if (got.error.failed() || got.count == 0) {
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

void TextReader::settle_line_end() {
  if (!lf_owed_) return;
  lf_owed_ = false;
  if (fill() && begin_ < eof_mark_ && buffer_[begin_] == kLineFeed) ++begin_;
}

void TextReader::finish_line_end() {
  if (begin_ < eof_mark_) {
    if (buffer_[begin_] == kLineFeed) ++begin_;
  } else if (begin_ == end_) {
    lf_owed_ = true;  // the LF, if any, is in the next block: not read before it is needed
  }
}

bool TextReader::ended() {
  settle_line_end();
  if (text_ended_) return true;
  if (!fill()) return true;
  if (begin_ == eof_mark_ && eof_mark_ < end_) text_ended_ = true;
  return text_ended_;
}

ShortText TextReader::read_line() {
  const std::uint64_t before = lines_read_;
  ShortText line(read_line_view());
  if (watch_ && lines_read_ > before) watch_->line(lines_read_, line.view());
  return line;
}

std::string_view TextReader::read_line_view() {
  // Most lines start and end inside the block: no refill, no end of text to look for.
  if (!lf_owed_ && !text_ended_ && begin_ < eof_mark_) {
    const char* from = reinterpret_cast<const char*>(buffer_.get() + begin_);
    const std::size_t rest = eof_mark_ - begin_;
    const std::size_t length = find_byte_in_slack(from, rest, kCarriageReturn);
    if (length < rest) {
      begin_ += length + 1;
      finish_line_end();
      ++lines_read_;
      return std::string_view(from, std::min(length, ShortText::kMaxLength));
    }
  }
  // An empty line is still a view of the block, never a null one.
  const std::string_view no_line(reinterpret_cast<const char*>(buffer_.get()), 0);
  if (ended()) return no_line;
  ++lines_read_;
  bool spilled = false;
  while (fill()) {
    const char* from = reinterpret_cast<const char*>(buffer_.get() + begin_);
    const std::size_t length = find_byte_in_slack(from, eof_mark_ - begin_, kCarriageReturn);
    const bool cr = begin_ + length < eof_mark_;
    begin_ += length;
    const bool line_ends = cr || eof_mark_ < end_;
    if (cr) {
      ++begin_;
      finish_line_end();
    } else if (eof_mark_ < end_) {
      text_ended_ = true;
    }
    // A line that lies wholly in this block is handed out where it is.
    if (line_ends && !spilled)
      return std::string_view(from, std::min(length, ShortText::kMaxLength));
    if (!spill_) spill_ = std::make_unique<char[]>(ShortText::kMaxLength + kViewSlack);
    if (!spilled) spill_length_ = 0;
    spilled = true;
    const std::size_t kept = std::min(length, ShortText::kMaxLength - spill_length_);
    std::memcpy(spill_.get() + spill_length_, from, kept);
    spill_length_ += kept;
    if (line_ends) break;
  }
  return spilled ? std::string_view(spill_.get(), spill_length_) : no_line;
}

std::string_view TextReader::read_lines_view() {
  const std::string_view no_lines(reinterpret_cast<const char*>(buffer_.get()), 0);
  if (ended()) return no_lines;
  const std::size_t from = begin_;
  const std::size_t size = eof_mark_ - begin_;
  const std::size_t last = find_last_carriage_return(buffer_.get() + begin_, size);
  if (last == size) return no_lines;
  begin_ += last + 1;
  finish_line_end();
  return std::string_view(reinterpret_cast<const char*>(buffer_.get() + from), begin_ - from);
}

std::uint64_t TextReader::skip_lines(std::uint64_t n) {
  if (n == 0) return 0;
  std::uint64_t skipped = 0;
  bool inside_line = false;  // part of a line has been passed over, its end not yet
  settle_line_end();
  while (fill()) {
    if (lf_owed_) {
      lf_owed_ = false;
      if (begin_ < eof_mark_ && buffer_[begin_] == kLineFeed) ++begin_;
    }
    const std::uint8_t* from = buffer_.get() + begin_;
    const std::size_t size = eof_mark_ - begin_;
    const std::uint64_t wanted = n - skipped;
    // A whole block is counted at once; only the block holding the last wanted line end is
    // walked line by line.
    const std::size_t ends_here = count_carriage_returns(from, size);
    if (ends_here >= wanted) {
      std::size_t at = begin_;
      for (std::uint64_t found = 0; found < wanted; ++found) {
        const void* cr = std::memchr(buffer_.get() + at, kCarriageReturn, eof_mark_ - at);
        at = static_cast<const std::uint8_t*>(cr) - buffer_.get() + 1;
      }
      begin_ = at;
      finish_line_end();
      lines_read_ += n;
      return n;
    }
    skipped += ends_here;
    if (ends_here > 0) {
      // What follows the last line end here opens the next line.
      std::size_t after = find_last_carriage_return(from, size) + 1;
      lf_owed_ = after == size && eof_mark_ == end_;
      if (after < size && from[after] == kLineFeed) ++after;
      inside_line = after < size;
    } else if (size > 0) {
      inside_line = true;
    }
    begin_ = eof_mark_;
    if (eof_mark_ < end_) {
      lf_owed_ = false;
      text_ended_ = true;
      break;
    }
  }
  if (inside_line) ++skipped;  // the text ended inside a line: that line counts
  lines_read_ += skipped;
  return skipped;
}

TextReader::LineCount TextReader::count_lines(LineCheckpoints* checkpoints) {
  LineCount count;
  if (ended()) return count;
  std::uint64_t line_ends = 0;
  std::uint64_t open_start = position();  // start of the line not yet ended
  std::uint64_t closed_start = 0;         // start of the line the last CR ended
  while (fill()) {
    if (lf_owed_) {
      lf_owed_ = false;
      if (begin_ < eof_mark_ && buffer_[begin_] == kLineFeed) {
        ++begin_;
        ++open_start;
      }
    }
    const std::uint8_t* base = buffer_.get();
    const std::size_t size = eof_mark_ - begin_;
    const std::size_t ends_here = count_carriage_returns(base + begin_, size);
    if (ends_here > 0) {
      const std::size_t last = begin_ + find_last_carriage_return(base + begin_, size);
      if (ends_here >= 2) {
        std::size_t before = begin_ + find_last_carriage_return(base + begin_, last - begin_);
        closed_start = buffer_offset_ + before + 1 + (base[before + 1] == kLineFeed);
      } else {
        closed_start = open_start;
      }
      open_start = buffer_offset_ + last + 1;
      if (last + 1 < eof_mark_) {
        open_start += base[last + 1] == kLineFeed;
      } else if (eof_mark_ == end_) {
        lf_owed_ = true;
      }
      line_ends += ends_here;
    }
    begin_ = eof_mark_;
    if (eof_mark_ < end_) {
      text_ended_ = true;
      break;
    }
    if (checkpoints) {
      if (!lf_owed_) {
        checkpoints->offer({line_ends + 1, open_start});
      } else if (line_ends > 0) {
        checkpoints->offer({line_ends, closed_start});
      }
    }
  }
  const bool open_line = position() > open_start;
  count.lines = line_ends + (open_line ? 1 : 0);
  count.last_line_start = open_line ? open_start : closed_start;
  return count;
}

bool TextReader::seek(std::uint64_t offset) {
  if (file_.seek(offset).failed()) return false;
  buffer_offset_ = offset;
  begin_ = end_ = eof_mark_ = 0;
  file_ended_ = text_ended_ = lf_owed_ = false;
  return true;
}

}  // namespace luvic
