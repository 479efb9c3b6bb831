// The information screen's steps.
#include "screen/information_screen.hpp"

#include <string>

#include "screen/screen_texts.hpp"

namespace luvic {

namespace {

// Composes the information screen from two kinds of output: put_text and draw_window write cells
// directly at given places, while the Console calls depend on its cursor and current colours.
// put_text counts columns and rows from 0, but draw_window and move_cursor count from 1.
// draw_info_screen must come before show_mail_lines, whose lines lie inside the window it draws.
// show_time sets no colours itself, so it relies on show_date_line having left yellow on red in
// force.
constexpr TextAttribute kGridAttribute = 1;
constexpr TextAttribute kFooterAttribute = 31;
constexpr TextAttribute kInfoLineAttribute = 48;
constexpr TextAttribute kInfoWindowAttribute = 63;
constexpr TextAttribute kTaglineAttribute = 78;
constexpr TextAttribute kOriginWindowAttribute = 79;
constexpr int kWhite = 15, kYellow = 14, kRed = 4;
constexpr std::size_t kShownMailCalls = 29;
constexpr std::size_t kShownTagline = 76;
constexpr std::size_t kShownNameLimit = 80;

// A grid line: the left piece, 38 times a line and a crossing, a line, the right piece, a blank.
ShortText grid_line(char left, char crossing, char right) {
  std::string line(1, left);
  // 1 + 38 x 2 + 3 makes 80 characters, a full row, so a line put at column 0 ends exactly at
  // column 79.
  for (int i = 0; i < 38; ++i) {
    line += '\xC4';
    line += crossing;
  }
  line += '\xC4';
  line += right;
  line += ' ';
  return ShortText(line);
}

}  // namespace

ShortText strip_directories(const ShortText& name) {
  std::string_view text = name.view();
  std::size_t last = text.find_last_of("\\/");
  if (last == std::string_view::npos) return name;
  // A name ending in a separator gives an empty text. The limit of 80 applies only here; a name
  // without a separator is returned whole.
  return ShortText(text.substr(last + 1, kShownNameLimit));
}

void draw_header(Console& console) {
  console.clear_screen();
  console.set_text_colour(kWhite);
  console.set_background(kRed);
  console.write_text(kTitleLine);
  console.end_line();
  console.restore_normal_colours();
  console.end_line();
  console.set_text_colour(kRed);
  console.write_text(kBanner);
  console.end_line();
  console.restore_normal_colours();
}

void draw_info_screen(TextScreen& screen, SaveArea& save_area, const RunState& state) {
  put_text(screen, 0, 1, grid_line('\xDA', '\xC2', '\xBF'), kGridAttribute);
  const ShortText middle = grid_line('\xC3', '\xC5', '\xB4');
  for (int row = 2; row <= 21; ++row) put_text(screen, 0, row, middle, kGridAttribute);
  put_text(screen, 0, 22, grid_line('\xC0', '\xC1', '\xD9'), kGridAttribute);
  put_text(screen, 0, 23, kFooter, kFooterAttribute);
  // Drawn after the grid, so that the slot saves grid cells, and before the file names, which its
  // blank interior would wipe out.
  draw_window(screen, save_area, 15, 7, 65, 15, 2, kInfoWindowAttribute, kInfoWindowTitle);
  put_text(screen, 16, 12, ShortText(kInputLabel) + strip_directories(state.input_name),
           kInfoLineAttribute);
  put_text(screen, 16, 13, ShortText(kOutputLabel) + strip_directories(state.output_name),
           kInfoLineAttribute);
}

void show_mail_lines(TextScreen& screen, const RunState& state) {
  // The label's 19 characters and 29 more fill columns 16 to 63, stopping just short of the
  // window's right border at column 64.
  put_text(screen, 16, 8, ShortText(kMailLabel) + state.mail_calls.first(kShownMailCalls),
           kInfoLineAttribute);
  put_text(screen, 16, 9, ShortText::number(state.active_count) + kCountLabel, kInfoLineAttribute);
}

void show_date_line(Console& console, const RunState& state) {
  console.move_cursor(1, 1);
  console.set_text_colour(kYellow);
  console.set_background(kRed);
  console.write_text(" ");
  // A weekday outside the table leaves the name out; the comma and the date still follow.
  if (state.weekday < state.weekday_names.size()) {
    console.write_text(state.weekday_names[state.weekday]);
  }
  console.write_text(", ");
  console.write_number(state.day);
  console.write_text(" ");
  console.write_text(state.month_text);
  console.write_text(" ");
  console.write_number(state.year);
  console.end_line();
}

void show_time(Console& console, const RunState& state) {
  console.move_cursor(71, 1);
  console.write_text(state.time_text);
  console.end_line();
  console.restore_normal_colours();
}

void show_tagline(TextScreen& screen, SaveArea& save_area, const RunState& state) {
  draw_window(screen, save_area, 1, 19, 79, 21, 1, kOriginWindowAttribute, kOriginWindowTitle);
  // 76 characters and three dots from column 1 end at column 79, so the text does not run on into
  // the next row.
  put_text(screen, 1, 19, state.tagline.first(kShownTagline) + "...", kTaglineAttribute);
}

void show_not_found(TextScreen& screen, Console& console, Speaker& speaker, Display& display,
                    const RunState& state) {
  put_text(screen, 42, 12, kNotFound, kInfoLineAttribute);
  // put_text does not reach the console's plain log, so the notice is logged separately. This must
  // precede present(), which in plain mode takes the interrupt text from that log.
  console.log_line(ShortText(kInputLabel) + strip_directories(state.input_name) + " " + kNotFound);
  display.present();
  speaker.start_tone(800);
  speaker.wait_ms(500);
  speaker.stop_tone();
  console.move_cursor(1, 24);
}

}  // namespace luvic
