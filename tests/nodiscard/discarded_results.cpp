// Results that must be read, each dropped in turn (DISCARD_<NAME>): the compiler must refuse the
// file every time. With no DISCARD_ defined every result is read, and the file must compile.
#include <cstdint>
#include <span>

#include "common/stage_outcome.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/interfaces/memory_source.hpp"

namespace luvic {

StageOutcome a_stage();

void use_the_seam(FileSystem& files, InputFile& input, RecordFile& records, OutputFile& output,
                  MemorySource& memory, std::span<std::uint8_t> bytes) {
#if defined(DISCARD_OPEN)
  files.open_text("LUVIC.TXT");
#elif defined(DISCARD_READ)
  input.read(bytes);
#elif defined(DISCARD_SEEK)
  input.seek(0);
#elif defined(DISCARD_CLOSE)
  input.close();
#elif defined(DISCARD_READ_AT)
  records.read_at(0, bytes);
#elif defined(DISCARD_WRITE)
  output.write("bytes");
#elif defined(DISCARD_FLUSH)
  output.flush();
#elif defined(DISCARD_COMMIT)
  output.commit();
#elif defined(DISCARD_RESERVE)
  memory.reserve(16);
#elif defined(DISCARD_PLAN)
  files.plan_output("TSTLUVIC.TXT");
#elif defined(DISCARD_STAGE_OUTCOME)
  a_stage();
#else
  const bool opened = static_cast<bool>(files.open_text("LUVIC.TXT"));
  const bool read = input.read(bytes).error.failed() || input.seek(0).failed() ||
                    input.close().failed() || records.read_at(0, bytes).error.failed();
  const bool written =
      output.write("bytes").failed() || output.flush().failed() || output.commit().failed();
  const bool reserved = memory.reserve(16) != nullptr;
  const bool planned = files.plan_output("TSTLUVIC.TXT").way == OutputWay::replace;
  static_cast<void>(opened && read && written && reserved && planned && a_stage().run_ends());
#endif
}

}  // namespace luvic
