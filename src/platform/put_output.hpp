// put_output: the one procedure that makes the output and puts it in place, over a side's
// OutputSystem, for every platform alike.
#pragma once

#include <string_view>

#include "platform/file_system.hpp"
#include "platform/output_system.hpp"

namespace luvic {

// Starts the output `name` (empty: standard output). The way is decided once, before anything is
// written: replace (a stage beside the old file, given its owner, mode and attributes, synced,
// checked against the old file, given its name, the directory synced), in place (the text staged
// apart, then copied over the old file under a lock, the old text kept until the new one is on
// the disk), direct (written as it goes), or refuse. Any failure after the decision is the I/O
// error with the old file as it was and nothing left behind. No file, with the reason, when the
// output cannot be made or would be `template_file` written as it goes.
Opened<OutputFile> create_output_file(OutputSystem& system, std::string_view name,
                                      FileIdentity template_file);

// How create_output_file(name) would put the output in place, without making or changing
// anything.
OutputPlan plan_output_file(OutputSystem& system, std::string_view name);

// What a terminal shows for the output's bytes: the control bytes (but carriage return and line
// feed) as the screen's glyphs, so that no escape sequence in a tagline reaches the terminal.
std::string shown_on_terminal(std::string_view bytes);

}  // namespace luvic
