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
  return writer.finish();
}

// The code of record, its lines shown to `watch` when there is one.
FileError expand_watched_text(InputFile& input, const RunState& state, OutputFile& output,
                              LineWatch* watch) {
  TextReader reader(input);
  reader.watch_lines(watch);
  TextWriter writer(output);
  expand_lines(reader, variable_values(state), writer);
  return finish(reader, writer);
}

}  // namespace

FileError expand_text_of_record(InputFile& input, const RunState& state, OutputFile& output) {
  return expand_watched_text(input, state, output, nullptr);
}

FileError expand_text_by_engine(InputFile& input, const RunState& state, OutputFile& output) {
  engine::BlockReader reader(input);
  engine::BlockWriter writer(output);
  engine::expand_text(reader, engine::EngineValues(state), writer);
  return finish(reader, writer);
}

FileError expand_text(InputFile& input, const RunState& state, OutputFile& output,
                      LineWatch* watch) {
  return engine::kSpeedEngine && watch == nullptr
             ? expand_text_by_engine(input, state, output)
             : expand_watched_text(input, state, output, watch);
}

}  // namespace luvic
