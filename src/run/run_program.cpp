// run_program: the order of the run, start to end, in one place.
#include "run/run_program.hpp"

#include <new>

#include "common/run_state.hpp"
#include "config/read_configuration.hpp"
#include "host/pick_tagline.hpp"
#include "host/scan_message_base.hpp"
#include "run/check_host_present.hpp"
#include "run/output_after_picture.hpp"
#include "run/program_mode.hpp"
#include "run/show_usage.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw_window.hpp"
#include "screen/information_screen.hpp"
#include "screen/text_screen.hpp"
#include "text/date_time_texts.hpp"
#include "text/expand_template.hpp"

namespace luvic {

namespace {

// The run's order. Each stage that can end the run says so, and the run stops there: nothing more
// is written, and every file is closed by its owner on the way out.
void run_stages(Arguments arguments, Platform& platform, TextScreen& screen, Console& console,
                Display& display) {
  RunState state;
  clear_video(screen);
  if (read_configuration(state, platform.files, console).run_ends()) return;
  if (check_host_present(platform.files, console).run_ends()) return;
  draw_header(console);
  SaveArea save_area;
  if (reserve_save_area(platform.memory, kSaveAreaParagraphs, save_area).run_ends()) return;
  parse_command_line(arguments, state);
  if (usage_wanted(arguments)) {
    show_usage(console);
    return;
  }
  draw_info_screen(screen, save_area, state);
  if (scan_message_base(state, platform.files, console).run_ends()) return;
  show_mail_lines(screen, state);
  build_date_time_texts(state, platform.clock);
  show_date_line(console, state);
  show_time(console, state);
  console.move_cursor(1, 9);
  pick_tagline(state, platform.files, platform.random);
  show_tagline(screen, save_area, state);
  console.move_cursor(1, 24);
  apply_new_year(state, platform.clock);
  // Standard output on the terminal would be painted over: its text follows the picture.
  OutputAfterPicture files(platform.files, display);
  if (expand_template(state, files, screen, console, platform.speaker, display).run_ends()) return;
}

}  // namespace

int run_program(Arguments arguments, Platform& platform, ScreenAtEnd* at_end) {
  TextScreen screen;
  // A console of cells tells where its cursor stands and the colour under it; a terminal painted
  // with escape sequences cannot be asked, and starts at (1, 1) in light grey on black.
  CellConsole* cells = platform.terminal.cell_console();
  const ConsoleStart start = cells ? cells->start() : ConsoleStart{};
  Console console(screen, start.attribute, {start.column, start.row});
  Display display(screen, console, platform.terminal, platform.errors);
  try {
    run_stages(arguments, platform, screen, console, display);
  } catch (const std::bad_alloc&) {
    // Out of memory: the run ends as a failed output does, every file closed or removed by its
    // owner on the way here.
    try {
      show_io_error(console);
      console.log_reason({FileErrorKind::other, "out of memory"});
    } catch (const std::bad_alloc&) {
    }
  }
  try {
    display.finish();
  } catch (const std::bad_alloc&) {
  }
  if (at_end)
    *at_end = {screen, console.cursor(), console.current_attribute(), console.normal_attribute()};
  return 0;
}

}  // namespace luvic
