// expand_template.
#include "text/expand_template.hpp"

#include "common/text_reader.hpp"
#include "common/text_writer.hpp"
#include "text/expand_lines.hpp"

namespace luvic {

void show_io_error(Console& console) {
  console.message_line("\xFE  I/O error!...");
  console.message_line("");
}

namespace {

ExpandResult report_io_error(Console& console, const FileError& why) {
  show_io_error(console);
  console.log_reason(why);
  return ExpandResult::run_ended;
}

}  // namespace

ExpandResult expand_template(const RunState& state, FileSystem& files, Console& console,
                             Display& display) {
  {
    Opened<InputFile> probe = files.open_text(state.typed_input_name.view());
    if (!probe) console.log_reason(probe.error);
    if (!probe || probe->close().failed()) return ExpandResult::template_missing;
  }
  Opened<InputFile> input = files.open_text(state.typed_input_name.view());
  if (!input) return ExpandResult::run_ended;
  // The reader's buffer is had before the output's temporary file exists.
  TextReader reader(*input);
  Opened<OutputFile> output =
      files.create_output(state.typed_output_name.view(), input->identity());
  if (!output) return report_io_error(console, output.error);

  // A template from standard input may be typed by a person: show the screen first.
  if (state.input_name.empty()) display.present();

  // Lines are expanded where they lie, with copies in whole steps that may look past their end.
  const ExpandValues values(state);
  TextWriter writer(*output);
  expand_text(reader, values, writer);
  // The whole template has been read before the output replaces anything, so a template that
  // is its own output is read whole.
  if (reader.error().failed()) return report_io_error(console, reader.error());
  if (FileError finished = writer.finish(); finished.failed()) {
    return report_io_error(console, finished);
  }
  // Only read, and the output is in place: a close that fails loses nothing.
  static_cast<void>(input->close());
  return ExpandResult::done;
}

}  // namespace luvic
