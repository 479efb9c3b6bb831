// put_output: the one procedure that makes the output and puts it in place, over a side's
// OutputSystem, for every platform alike.
#pragma once

#include <string_view>

#include "platform/interfaces/file_system.hpp"
#include "platform/shared/output_system.hpp"

namespace luvic {

// Starts the output `name` (empty: standard output). The way is decided once, before anything is
// written: replace (a stage beside the old file, given its owner, mode and attributes, synced,
// checked against the old file, given its name, the directory synced), in place (the text staged
// apart, then copied over the old file under a lock, the old text kept until the new one is on
// the disk), direct (written as it goes), or refuse. A failure after the decision is the I/O
// error, and the error's kind says what it left:
// - any kind but the two below: the old file as it was and nothing left behind;
// - not_confirmed: the stage had already taken the output's name; the new output is in place, but
//   its close or its directory's sync failed, so a power cut may still lose it;
// - not_put_back: written in place, the old text could not be put back whole; the output may hold
//   parts of both texts, and the reason says where the old text is kept.
// Writing in place is not atomic: a power cut meanwhile can leave a mixed file, which the next
// run writes whole. No file, with the reason, when the output cannot be made or would be
// `template_file` written as it goes.
Opened<OutputFile> create_output_file(OutputSystem& system, std::string_view name,
                                      FileIdentity template_file);

// How create_output_file(name) would put the output in place, without making or changing
// anything.
[[nodiscard]] OutputPlan plan_output_file(OutputSystem& system, std::string_view name);

// What a terminal shows for the output's bytes: the control bytes (but carriage return and line
// feed) as the screen's glyphs, so that no escape sequence in a tagline reaches the terminal.
std::string shown_on_terminal(std::string_view bytes);

}  // namespace luvic
