// scan_message_base: TSTHOST.DMS read in blocks of records, each new personal call listed once.
#include "host/scan_message_base.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/page_block.hpp"

namespace luvic {

namespace {

constexpr std::size_t kEntryLength = 1 + kCallLength;
constexpr std::size_t kRecordsPerRead = 512;

bool is_personal(const std::uint8_t* record) {
  return record[kPersonalMarkOffset] == 'P' && record[kPersonalMarkOffset + 1] == 'N';
}

// The calls already in the list, as numbers. With a personal record every few records, looking
// each one up in the list's text cost as much as reading the file.
class KnownCalls {
 public:
  // False when `call` (kCallLength bytes) was known already; else it is known from now on. Once
  // the table is half full every call counts as new, and the list's own check decides.
  bool add(const std::uint8_t* call) {
    if (count_ == kSlots / 2) return true;
    static_assert(kCallLength == 6);
    std::uint32_t head;
    std::uint16_t tail;
    std::memcpy(&head, call, 4);
    std::memcpy(&tail, call + 4, 2);
    const std::uint64_t number = head | static_cast<std::uint64_t>(tail) << 32;
    std::size_t slot = (number * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits);
    while (used_ >> slot & 1) {
      if (numbers_[slot] == number) return false;
      slot = (slot + 1) % kSlots;
    }
    used_ |= std::uint64_t{1} << slot;
    numbers_[slot] = number;
    ++count_;
    return true;
  }

 private:
  static constexpr int kSlotBits = 6;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  std::uint64_t numbers_[kSlots];
  std::uint64_t used_ = 0;
  std::size_t count_ = 0;
};

bool list_is_full(const ShortText& mail_calls) {
  return mail_calls.length() + kEntryLength > ShortText::kMaxLength;
}

}  // namespace

void add_mail_call(ShortText& mail_calls, std::string_view call) {
  if (list_is_full(mail_calls)) return;
  std::string_view list = mail_calls.view();
  for (std::size_t entry = 1; entry < list.size(); entry += kEntryLength) {
    if (list.substr(entry, kCallLength) == call) return;
  }
  mail_calls.push_back(' ');
  mail_calls.append(call);
}

StageOutcome scan_message_base(RunState& state, FileSystem& files, Console& console) {
  Opened<RecordFile> base = files.open_records(kMessageBaseFile);
  if (!base) {
    console.message_line("  TSTHOST.DMS not found!");
    console.message_line("");
    console.log_reason(base.error);
    return StageOutcome::end_run(base.error);
  }
  const std::uint64_t records = base->size() / kRecordSize;
  state.active_count = records;

  ShortText calls;
  // Not cleared, and no larger than the file: only what a read fills is looked at.
  const std::uint64_t block_records = std::min<std::uint64_t>(kRecordsPerRead, records);
  PageBlock block = make_page_block(block_records * kRecordSize);
  KnownCalls known;
  std::uint64_t next = 0;
  // Once 36 calls fill the list nothing more can change it, so the rest need not be read.
  while (next < records && !list_is_full(calls)) {
    std::uint64_t wanted = std::min<std::uint64_t>(block_records, records - next);
    ReadResult got =
        base->read_at(next * kRecordSize, std::span(block.get(), wanted * kRecordSize));
    std::size_t whole = got.count / kRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::uint8_t* record = block.get() + i * kRecordSize;
      if (is_personal(record) && known.add(record + kCallOffset)) {
        add_mail_call(calls, std::string_view(reinterpret_cast<const char*>(record) + kCallOffset,
                                              kCallLength));
      }
    }
    if (got.error.failed() || whole == 0) break;
    next += whole;
  }
  // Only read: a close that fails loses nothing.
  static_cast<void>(base->close());

  if (calls.empty()) calls = state.no_mail_text;
  if (!calls.empty() && calls[0] == ' ') calls.erase(1, 1);
  state.mail_calls = calls;
  return StageOutcome::go_on();
}

}  // namespace luvic
