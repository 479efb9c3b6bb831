// The information screen: the seven steps that paint it at their places in the run.
#pragma once

#include "common/run_state.hpp"
#include "common/short_text.hpp"
#include "platform/interfaces/speaker.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw_window.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// The name as the screen shows it: without everything up to its last backslash or "/".
ShortText strip_directories(const ShortText& name);

// Clears the console and writes the title bar and the banner; leaves the cursor at (1, 4) with
// the normal colours in force.
void draw_header(Console& console);
// The grid, the footer, the info window and the two file-name lines.
void draw_info_screen(TextScreen& screen, SaveArea& save_area, const RunState& state);
// The mail line (the first 29 characters of mail_calls) and the count line.
void show_mail_lines(TextScreen& screen, const RunState& state);
// The date line over the left end of the title bar, in yellow on red, which stays in force.
void show_date_line(Console& console, const RunState& state);
// The time at column 71 of the title bar; the normal colours are in force again at its end.
void show_time(Console& console, const RunState& state);
// The origin window with the first 76 characters of the tagline and "...".
void show_tagline(TextScreen& screen, SaveArea& save_area, const RunState& state);
// The "NOT found!!!" notice on the input-file line, the 800 Hz tone of 500 ms, the cursor to
// (1, 24). The screen is shown before the wait; without a terminal the plain log gets the line
// "Inputfile  : NAME NOT found!!!".
void show_not_found(TextScreen& screen, Console& console, Speaker& speaker, Display& display,
                    const RunState& state);

}  // namespace luvic
