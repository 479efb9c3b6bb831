// expand_line: the eight passes, in their order, over one line.
#include "text/expand_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace luvic {
namespace {

// One line is expanded from a RunState filled with known values, and the result is compared with
// the expected text. The table entries probe how the passes affect each other: a pass sees what
// earlier passes inserted, but does not search the value it has just put in. They also probe the
// limit of 255 characters, which applies while the line grows and so can destroy a variable before
// its pass comes.
struct ExpandLineCase {
  const char* name;
  std::string line;
  std::string expected;
  // Entries that leave these members out get the defaults. Designated initializers must follow the
  // declaration order, so moving a member here can stop the table from compiling.
  std::string weekday_name = "Wednesday";
  std::string tagline = "Tag";
  std::string mail_calls = "DK1AB";
  std::uint64_t active_count = 7;
};

// Long enough to bring a line to the limit. With 54 more characters the line holds 254, so only
// the "$" of "$T" fits and it stays as text. With 53 it holds 253, "$T" just fits, and the cut
// leaves "09" of the time.
const std::string k200 = std::string(200, 't');

// The order of the passes decides the results. "$T" comes after "$S", so a tagline "at $T"
// receives the time, while "on $d" stays because the weekday pass is over. "$dT" with weekday
// "Wed$" first becomes "Wed$T" and then "Wed09:05:03". "$dd" with "W$" stops at "W$d", as the
// search goes on behind the inserted value.
const ExpandLineCase kCases[] = {
    {.name = "EveryVariable",
     .line = "$d $J $D $M $A $P $S $T",
     .expected = "Wednesday 2000 5 January 7 DK1AB Tag 09:05:03"},
    {.name = "NoVariable", .line = "plain text", .expected = "plain text"},
    {.name = "EmptyLine", .line = "", .expected = ""},
    {.name = "EveryOccurrence", .line = "$D/$D/$D", .expected = "5/5/5"},
    {.name = "WeekdayThenDay", .line = "$d$D", .expected = "Wednesday5"},
    {.name = "EmptyValueRemovesTheVariable", .line = "[$d]", .expected = "[]", .weekday_name = ""},
    {.name = "CountZero", .line = "$A", .expected = "0", .active_count = 0},
    {.name = "CountAbove32767HasNoSign", .line = "$A", .expected = "40000", .active_count = 40000},
    {.name = "CountAbove65535IsWhole", .line = "$A", .expected = "65537", .active_count = 65537},
    {.name = "ValueIsNeverSearchedForItsOwnVariable",
     .line = "$S",
     .expected = "$S",
     .tagline = "$S"},
    {.name = "WeekdayHoldingItsOwnVariableStaysWhole",
     .line = "$d",
     .expected = "x$dy",
     .weekday_name = "x$dy"},
    {.name = "DollarBeforeAVariableStays", .line = "$$d", .expected = "$Wednesday"},
    {.name = "ValueEndingInDollarFormsNothingInItsOwnPass",
     .line = "$dd",
     .expected = "W$d",
     .weekday_name = "W$"},
    {.name = "LaterVariableInAValueIsReplaced",
     .line = "[$S]",
     .expected = "[at 09:05:03]",
     .tagline = "at $T"},
    {.name = "WeekdayHoldingTheYearGetsIt",
     .line = "$d",
     .expected = "W2000",
     .weekday_name = "W$J"},
    {.name = "MailHoldingTheTaglineGetsIt", .line = "$P", .expected = "Tag", .mail_calls = "$S"},
    {.name = "EarlierVariableInAValueStays", .line = "$S", .expected = "on $d", .tagline = "on $d"},
    {.name = "VariableAcrossAValueBorderIsFoundLater",
     .line = "$dT",
     .expected = "Wed09:05:03",
     .weekday_name = "Wed$"},
    {.name = "OtherDollarFormsAreText",
     .line = "$j $m $a $p $s $t $x $1 $$",
     .expected = "$j $m $a $p $s $t $x $1 $$"},
    {.name = "DollarAtTheEndIsText", .line = "end $", .expected = "end $"},
    {.name = "GrowingLineEndsAfter255",
     .line = std::string(100, 'a') + "$S$T",
     .expected = std::string(100, 'a') + std::string(155, 't'),
     .tagline = k200},
    {.name = "VariableCutInHalfAt255IsNotReplaced",
     .line = "$S" + std::string(54, 'y') + "$T",
     .expected = k200 + std::string(54, 'y') + "$",
     .tagline = k200},
    {.name = "VariableThatStillFitsIsReplaced",
     .line = "$S" + std::string(53, 'y') + "$T",
     .expected = (k200 + std::string(53, 'y') + "09:05:03").substr(0, 255),
     .tagline = k200},
};

class ExpandLine : public testing::TestWithParam<ExpandLineCase> {};

TEST_P(ExpandLine, ReplacesPassByPass) {
  const ExpandLineCase& c = GetParam();
  RunState state;
  // The weekday number selects the name, so it must match the slot filled on the next line.
  state.weekday = 3;
  state.weekday_names[3] = ShortText(c.weekday_name);
  state.year = 2000;
  state.day = 5;
  state.month_text = "January";
  state.active_count = c.active_count;
  state.mail_calls = ShortText(c.mail_calls);
  state.tagline = ShortText(c.tagline);
  state.time_text = "09:05:03";
  EXPECT_EQ(expand_line(ShortText(c.line), state).view(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandLine, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace luvic
