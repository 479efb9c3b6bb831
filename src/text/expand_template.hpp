// expand_template: the template file copied to the output file, every line expanded.
#pragma once

#include "common/line_watch.hpp"
#include "common/run_state.hpp"
#include "common/stage_outcome.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/interfaces/speaker.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// Probes the template (input_name; empty is standard input) and, when it opens, writes every
// expanded line to a new output file (output_name; empty is standard output) that replaces the
// old one whole; the run goes on. When the probe cannot open or close the template, it logs the
// reason and shows "NOT found!!!" with its tone (show_not_found), and the run ends with nothing
// created or changed. When the template does not open a second time the run ends silently. When
// the output cannot be created, written or put in place, or the template cannot be read, it shows
// "■  I/O error!..." and an empty line and logs the reason, and the run ends: the previous output
// untouched, but where the reason says the new output is already in place, unconfirmed on the
// disk (FileErrorKind::not_confirmed), or written in place and not put back (not_put_back).
// A `watch` (the set-up check's) sees every line of the template.
StageOutcome expand_template(const RunState& state, FileSystem& files, TextScreen& screen,
                             Console& console, Speaker& speaker, Display& display,
                             LineWatch* watch = nullptr);

// "■  I/O error!..." and an empty line, at the cursor.
void show_io_error(Console& console);

}  // namespace luvic
