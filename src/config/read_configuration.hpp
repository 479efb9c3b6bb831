// read_configuration: LUVIC.CFG into the weekday and month names, the no-mail text and the
// tagline file's name.
#pragma once

#include <optional>

#include "common/run_state.hpp"
#include "common/stage_outcome.hpp"
#include "common/text_reader.hpp"
#include "platform/interfaces/file_system.hpp"
#include "screen/console.hpp"

namespace luvic {

inline constexpr std::string_view kConfigurationFile = "LUVIC.CFG";

// True for a line that is empty or "#..." once blanks (32 only) are trimmed off both ends.
bool is_skippable(const ShortText& line);

// Reads lines until one is not skippable and gives it trimmed at both ends; nothing when the
// text ends first.
std::optional<ShortText> read_significant_line(TextReader& reader);

// The line of LUVIC.CFG each item came from, counted from 1; 0 for an item the text ended
// before.
struct ConfigurationLines {
  std::array<std::uint64_t, 7> weekday_names{};
  std::array<std::uint64_t, 13> month_names{};  // entry 0 is never used
  std::uint64_t no_mail_text = 0;
  std::uint64_t tagline_file = 0;
};

// Reads the items of an open LUVIC.CFG into the four fields, as read_configuration does, and
// tells where each one stood.
ConfigurationLines read_configuration_items(TextReader& reader, RunState& state);

// Fills weekday_names, month_names, no_mail_text and tagline_file, in the file's fixed order:
// Sunday found by skipping, then Monday to Saturday as the next 6 lines whatever they hold;
// January found by skipping, then the next 11 lines; the no-mail text and the tagline file name,
// each found by skipping. When the text ends before an item found by skipping, that item and the
// ones after it stay empty. When LUVIC.CFG cannot be opened it writes its message and ends the run,
// with the system's reason. For the set-up check, `lines` (when given) receives where each item
// stood, and `watch` (when given) sees every line read.
StageOutcome read_configuration(RunState& state, FileSystem& files, Console& console,
                                ConfigurationLines* lines = nullptr, LineWatch* watch = nullptr);

}  // namespace luvic
