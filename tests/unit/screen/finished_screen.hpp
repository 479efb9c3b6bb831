// The information screen as a run should leave it, built from the layout's rows and windows.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen_texts.hpp"
#include "unit/screen/expected_screen.hpp"

namespace luvic::layout {

inline constexpr TextAttribute kNormal = 7;

inline std::string title_line() {
  return std::string(31, ' ') + "LUVIC Version 4.02" + std::string(30, ' ');
}

// Column 0 the left piece, odd columns 1-77 a line, even columns 2-76 the crossing piece,
// column 78 the right piece, column 79 a blank.
inline std::string grid_line(char left, char crossing, char right) {
  std::string line(80, '\xC4');
  line[0] = left;
  for (int column = 2; column <= 76; column += 2) line[column] = crossing;
  line[78] = right;
  line[79] = ' ';
  return line;
}

// After the header: the console cleared in the normal colours, the title bar in white on red
// (column 79 left blank), the banner in red on row 2.
inline ExpectedScreen header_screen() {
  ExpectedScreen screen;
  screen.fill_visible(32, kNormal).text(0, 0, title_line(), 79).text(0, 2, kBanner, 4);
  return screen;
}

// After the grid, the footer, the info window and its two file-name lines.
inline ExpectedScreen info_frame_screen(std::string_view input_shown,
                                        std::string_view output_shown) {
  ExpectedScreen screen = header_screen();
  screen.text(0, 1, grid_line('\xDA', '\xC2', '\xBF'), 1);
  for (int row = 2; row <= 21; ++row) screen.text(0, row, grid_line('\xC3', '\xC5', '\xB4'), 1);
  screen.text(0, 22, grid_line('\xC0', '\xC1', '\xD9'), 1);
  screen.text(0, 23, kFooter, 31);

  // The info window over cells (14, 6) to (64, 14) in double lines, its shadow two columns to
  // the right of rows 7 to 14 and on columns 16 to 66 of row 15.
  screen.text(14, 6, "\xC9", 63).repeat(15, 6, 49, 0xCD, 63).text(64, 6, "\xBB", 63);
  screen.text(16, 6, "\xCD\xCD\xCD\xCD\xCD\xCD\xCD[ LUVIC Info ]", 63);
  for (int row = 7; row <= 13; ++row) {
    screen.text(14, row, "\xBA", 63).repeat(15, row, 49, 32, 63).text(64, row, "\xBA", 63);
  }
  screen.text(14, 14, "\xC8", 63).repeat(15, 14, 49, 0xCD, 63).text(64, 14, "\xBC", 63);
  for (int row = 7; row <= 14; ++row) screen.darken(65, row, 2);
  screen.darken(16, 15, 51);

  screen.text(16, 12, "Inputfile  : " + std::string(input_shown), 48);
  screen.text(16, 13, "Outputfile : " + std::string(output_shown), 48);
  return screen;
}

// What the finished screen shows; the defaults are those of the standard run's files.
struct FinishedValues {
  std::string input_shown = "LUVIC.TXT";
  std::string output_shown = "TSTLUVIC.TXT";
  std::string mail_shown = "DL1ABC PA3XYZ";
  std::string count = "3";
  std::string date_line = " Wednesday, 5 January 2000";
  std::string time = "09:05:03";
  std::string tagline_shown = "Carpe diem";  // at most 76 characters; "..." follows
};

inline ExpectedScreen finished_screen(const FinishedValues& values) {
  ExpectedScreen screen = info_frame_screen(values.input_shown, values.output_shown);
  screen.text(16, 8, "Personal mail for: " + values.mail_shown, 48);
  screen.text(16, 9, values.count + " active message(s)! ", 48);
  screen.text(0, 0, values.date_line, 78).text(70, 0, values.time, 78);

  // The origin window over cells (0, 18) to (78, 20) in single lines; its shadow cells run on
  // linearly, and the one given to (0, 20) is painted over by the bottom-left corner.
  screen.text(0, 18, "\xDA", 79).repeat(1, 18, 77, 0xC4, 79).text(78, 18, "\xBF", 79);
  screen.text(2, 18, "[ OriGin: ]", 79);
  screen.text(0, 19, "\xB3", 79).repeat(1, 19, 77, 32, 79).text(78, 19, "\xB3", 79);
  screen.text(0, 20, "\xC0", 79).repeat(1, 20, 77, 0xC4, 79).text(78, 20, "\xD9", 79);
  screen.darken(79, 19, 1).darken(79, 20, 1).darken(0, 21, 1).darken(2, 21, 78).darken(0, 22, 1);
  screen.text(1, 19, values.tagline_shown + "...", 78);
  return screen;
}

inline ExpectedScreen finished_screen() { return finished_screen(FinishedValues{}); }

}  // namespace luvic::layout
