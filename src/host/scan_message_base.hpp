// scan_message_base: the message count and the calls with personal mail, from TSTHOST.DMS.
#pragma once

#include <cstdint>

#include "common/run_state.hpp"
#include "common/stage_outcome.hpp"
#include "platform/interfaces/file_system.hpp"
#include "screen/console.hpp"

namespace luvic {

inline constexpr std::string_view kMessageBaseFile = "TSTHOST.DMS";

// A message record: 128 bytes; "P" "N" in bytes 0 and 1 mark personal mail for the six-character
// call in bytes 14 to 19.
inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::size_t kPersonalMarkOffset = 0;
inline constexpr std::size_t kCallOffset = 14;
inline constexpr std::size_t kCallLength = 6;

// Adds `call` to the list of calls (entries of a blank and six characters) unless it already
// stands there as a whole entry, and only when the whole entry still fits into 255 characters.
void add_mail_call(ShortText& mail_calls, std::string_view call);

// Opens TSTHOST.DMS read-only and sets active_count (whole records) and mail_calls: the calls of
// the personal records in the order they first occur, one blank between them, or a copy of
// no_mail_text when there are none. When the file cannot be opened it writes its message and ends
// the run, with the system's reason.
StageOutcome scan_message_base(RunState& state, FileSystem& files, Console& console);

}  // namespace luvic
