// check_host_present.
#include "run/check_host_present.hpp"

#include "common/end_run.hpp"
#include "screen/screen_texts.hpp"

namespace luvic {

void check_host_present(FileSystem& files, Console& console) {
  Opened<InputFile> host = files.open_text(kHostProgramFile);
  if (host && host->close()) return;
  console.message_line("");
  console.message_line(kBanner);
  console.message_line("  Requires TSTHOST...");
  console.message_line("");
  console.log_reason(host ? FileError(FileErrorKind::other, "it could not be closed",
                                      files.locate(kHostProgramFile))
                          : host.error);
  end_run();
}

}  // namespace luvic
