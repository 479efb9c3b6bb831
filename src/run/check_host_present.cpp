// check_host_present: the host's program opened and closed, or the run ended with its message.
#include "run/check_host_present.hpp"

#include "screen/screen_texts.hpp"

namespace luvic {

// Tests for the host program by opening its file and closing it again; the reason from whichever
// step failed is logged and handed back in the outcome.
StageOutcome check_host_present(FileSystem& files, Console& console) {
  Opened<InputFile> host = files.open_text(kHostProgramFile);
  const FileError why = host ? host->close() : host.error;
  if (!why.failed()) return StageOutcome::go_on();
  console.message_line("");
  console.message_line(kBanner);
  console.message_line("  Requires TSTHOST...");
  console.message_line("");
  console.log_reason(why);
  return StageOutcome::end_run(why);
}

}  // namespace luvic
