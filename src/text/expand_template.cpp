// expand_template.
#include "text/expand_template.hpp"

#include "text/expand_text.hpp"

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
  Opened<OutputFile> output =
      files.create_output(state.typed_output_name.view(), input->identity());
  if (!output) return report_io_error(console, output.error);

  // A template from standard input may be typed by a person: show the screen first.
  if (state.input_name.empty()) display.present();

  if (FileError failed = expand_text(*input, state, *output); failed.failed()) {
    return report_io_error(console, failed);
  }
  input->close();
  return ExpandResult::done;
}

}  // namespace luvic
