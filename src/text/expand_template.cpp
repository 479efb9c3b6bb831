// expand_template: the template file read line by line, each line expanded, into a new output file.
#include "text/expand_template.hpp"

#include <utility>

#include "screen/information_screen.hpp"
#include "text/expand_text.hpp"

namespace luvic {

void show_io_error(Console& console) {
  console.message_line("\xFE  I/O error!...");
  console.message_line("");
}

namespace {

StageOutcome report_io_error(Console& console, FileError why) {
  show_io_error(console);
  console.log_reason(why);
  return StageOutcome::end_run(std::move(why));
}

}  // namespace

StageOutcome expand_template(const RunState& state, FileSystem& files, TextScreen& screen,
                             Console& console, Speaker& speaker, Display& display,
                             LineWatch* watch) {
  {
    Opened<InputFile> probe = files.open_text(state.typed_input_name.view());
    if (!probe) console.log_reason(probe.error);
    const FileError closed = probe ? probe->close() : FileError{};
    if (!probe || closed.failed()) {
      show_not_found(screen, console, speaker, display, state);
      return StageOutcome::end_run(probe ? closed : probe.error);
    }
  }
  Opened<InputFile> input = files.open_text(state.typed_input_name.view());
  if (!input) return StageOutcome::end_run(std::move(input.error));
  Opened<OutputFile> output =
      files.create_output(state.typed_output_name.view(), input->identity());
  if (!output) return report_io_error(console, std::move(output.error));

  // A template from standard input may be typed by a person: show the screen first.
  if (state.input_name.empty()) display.present();

  if (FileError failed = expand_text(*input, state, *output, watch); failed.failed()) {
    return report_io_error(console, std::move(failed));
  }
  // Only read, and the output is in place: a close that fails loses nothing.
  static_cast<void>(input->close());
  return StageOutcome::go_on();
}

}  // namespace luvic
