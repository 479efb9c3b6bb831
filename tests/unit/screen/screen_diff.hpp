// same_screen: compares screens cell by cell and shows the differing rows, glyphs and attributes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/shared/cp437.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

namespace screen_diff_detail {

inline std::string glyphs(const TextScreen& screen, int row) {
  std::string line;
  for (int column = 0; column < kScreenColumns; ++column) {
    line += cp437_glyph(screen.at(column, row).character);
  }
  return line;
}

// Both ends are inclusive. Each cell gives two hex digits and a space, so attributes 0x4E and 0x08
// come out as "4E 08 ".
inline std::string attributes(const TextScreen& screen, int row, int first, int last) {
  std::string line;
  // Two digits, the space and the closing zero fill these four bytes exactly, so an attribute
  // above 0xFF would be cut short.
  char hex[4];
  for (int column = first; column <= last; ++column) {
    std::snprintf(hex, sizeof hex, "%02X ", screen.at(column, row).attribute);
    line += hex;
  }
  return line;
}

}  // namespace screen_diff_detail

// Rows 0-24 are the visible screen, rows 25-49 the cells behind it.
inline ::testing::AssertionResult same_screen(const TextScreen& expected,
                                              const TextScreen& actual) {
  using namespace screen_diff_detail;
  std::string report;
  for (int row = 0; row < static_cast<int>(kScreenCells) / kScreenColumns; ++row) {
    // -1 means no difference yet. `first` is set once while `last` moves along, so the range can
    // take in equal cells: differences at columns 3 and 7 report "3 to 7", with carets under those
    // two alone.
    int first = -1, last = -1;
    std::string marks(kScreenColumns, ' ');
    for (int column = 0; column < kScreenColumns; ++column) {
      if (expected.at(column, row) == actual.at(column, row)) continue;
      if (first < 0) first = column;
      last = column;
      marks[column] = '^';
    }
    if (first < 0) continue;
    report += "row " + std::to_string(row) + ", columns " + std::to_string(first) + " to " +
              std::to_string(last) + ":\n";
    report += "  expected |" + glyphs(expected, row) + "|\n";
    report += "  actual   |" + glyphs(actual, row) + "|\n";
    // The eleven spaces put this bar under the two above it, so that each caret stands below the
    // cell it marks.
    report += "           |" + marks + "|\n";
    report += "  expected attributes (hex) from column " + std::to_string(first) + ": " +
              attributes(expected, row, first, last) + "\n";
    report += "  actual   attributes (hex) from column " + std::to_string(first) + ": " +
              attributes(actual, row, first, last) + "\n";
  }
  // An empty report means that no row differed. Otherwise the text travels in the AssertionResult,
  // and EXPECT_TRUE prints it on failure.
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screens differ\n" << report;
}

}  // namespace luvic
