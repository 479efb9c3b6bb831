// expand_text: the one place a template run chooses between the code of record and the engine.
#include "text/expand_text.hpp"

#include "common/text_reader.hpp"
#include "common/text_writer.hpp"
#include "engine/expand_lines.hpp"
#include "engine/speed_engine.hpp"
#include "text/expand_line.hpp"

namespace luvic {

namespace {

// The whole template is read before the output replaces anything, so a template that is its
// own output is read whole.
template <typename Reader, typename Writer>
FileError finish(const Reader& reader, Writer& writer) {
  if (reader.failed()) return reader.error();
  writer.finish();
  return writer.error();
}

}  // namespace

FileError expand_text_of_record(InputFile& input, const RunState& state, OutputFile& output) {
  TextReader reader(input);
  TextWriter writer(output);
  expand_lines(reader, variable_values(state), writer);
  return finish(reader, writer);
}

FileError expand_text_by_engine(InputFile& input, const RunState& state, OutputFile& output) {
  engine::BlockReader reader(input);
  engine::BlockWriter writer(output);
  engine::expand_text(reader, engine::EngineValues(state), writer);
  return finish(reader, writer);
}

FileError expand_text(InputFile& input, const RunState& state, OutputFile& output) {
  return engine::kSpeedEngine ? expand_text_by_engine(input, state, output)
                              : expand_text_of_record(input, state, output);
}

}  // namespace luvic
