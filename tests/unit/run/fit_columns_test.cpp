// fit_columns: where a long report line breaks, and what stays whole.
#include "run/fit_columns.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace luvic {
namespace {

// Checks fit_columns by comparing its whole result, line ends included, with the text in a table
// row. The indent is the number of blanks put before each continued line, and columns is the width
// aimed at, which a word too long for it may exceed.
struct FitCase {
  const char* name;
  const char* line;
  std::size_t indent;
  std::size_t columns;
  const char* expected;
};

// With 10 columns, "aaaa bbbb cccc" breaks at its second blank, as the 9 characters before it fit;
// that blank is dropped and "cccc" follows the indent of 2. Continued lines count their indent: "
// cc dd" exactly fills 6 columns.
const FitCase kFitCases[] = {
    {"ShortLineStaysWhole", "  line  10  Tuesday", 15, 80, "  line  10  Tuesday\n"},
    {"ExactlyTheColumnsStaysWhole", "aaaa bbbb", 2, 9, "aaaa bbbb\n"},
    {"BreaksAtTheLastBlankThatFits", "aaaa bbbb cccc", 2, 10, "aaaa bbbb\n  cccc\n"},
    {"EveryPartFits", "aa bb cc dd ee", 1, 6, "aa bb\n cc dd\n ee\n"},
    {"LeadingBlanksAreNoPlaceToBreak", "    warning: xxxxxxxxx", 13, 10,
     "    warning:\n             xxxxxxxxx\n"},
    {"WordThatFitsNoLineStaysAfterTheTextBeforeIt", "see /a/very/long/path now", 4, 10,
     "see /a/very/long/path\n    now\n"},
    {"LineStartingWithSuchAWord", "/a/very/long/path now", 4, 10, "/a/very/long/path\n    now\n"},
    {"SuchAWordAtTheEnd", "see /a/very/long/path", 4, 10, "see /a/very/long/path\n"},
    {"CharactersNotBytesAreCounted", "\u25A0\u25A0\u25A0\u25A0 \u25A0\u25A0\u25A0\u25A0", 0, 9,
     "\u25A0\u25A0\u25A0\u25A0 \u25A0\u25A0\u25A0\u25A0\n"},
    {"EmptyLine", "", 4, 80, "\n"},
};

class FitColumns : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitColumns, BreaksOnlyWhereNeeded) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fit_columns(c.line, c.indent, c.columns), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitColumns, ::testing::ValuesIn(kFitCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
