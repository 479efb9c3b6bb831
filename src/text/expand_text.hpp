// expand_text: the template's text copied to the output, every line expanded, by the code of
// record or by the speed engine as the build chooses (engine/speed_engine.hpp).
#pragma once

#include "common/line_watch.hpp"
#include "common/run_state.hpp"
#include "platform/interfaces/file_error.hpp"
#include "platform/interfaces/file_system.hpp"

namespace luvic {

// Reads every line of `input`'s text, expands it with the run's values and writes it with CR LF
// to `output`, which is then put in place. The first failure: a read error (the output is then
// not put in place), a write error, or the output's own failure to be put in place; none when
// the output is in place. A `watch` (the set-up check's) sees every line, read by the code of
// record then.
FileError expand_text(InputFile& input, const RunState& state, OutputFile& output,
                      LineWatch* watch = nullptr);

// The same by the code of record, and by the speed engine: the same bytes, whichever runs.
FileError expand_text_of_record(InputFile& input, const RunState& state, OutputFile& output);
FileError expand_text_by_engine(InputFile& input, const RunState& state, OutputFile& output);

}  // namespace luvic
