// ShortText's 255-byte limit and 1-based positions, and the blank-only trims.
#include "common/short_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/trim.hpp"
#include "support/case_name.hpp"

namespace luvic {
namespace {

using namespace std::string_literals;

// Checks a byte text capped at 255, where what passes the limit is dropped from the end rather
// than refused, and where positions count from 1 so that 0 can mean "not found". Most rules are
// tables: a struct holds the input and the expected result, a fixture takes it as its parameter,
// and one test body runs for each row. Each run builds its own texts, so rows share no state and
// can be added or moved freely. The trims go through the same pattern, as functions that give back
// a new value.
TEST(ShortText, KeepsTheFirst255Bytes) {
  EXPECT_EQ(ShortText(std::string(300, 'a')).view(), std::string(255, 'a'));
}

// A default string_view carries a null pointer; the sanitizers catch it reaching memcpy.
TEST(ShortText, EmptyViewsGiveEmptyTexts) {
  ShortText text{std::string_view()};
  EXPECT_TRUE(text.empty());
  // Position 1 of an empty text is also one past its end, so this insert has neither a head nor a
  // tail to move.
  text.append(std::string_view()).insert(1, std::string_view());
  EXPECT_TRUE(text.empty());
  // Position 2 lies inside "ab", so here the insert has a tail to keep even though it adds
  // nothing.
  EXPECT_EQ(ShortText("ab").append(std::string_view()).insert(2, std::string_view()).view(), "ab");
}

struct AppendCase {
  const char* name;
  std::string start;
  std::string more;
  std::string expected;
};

class ShortTextAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(ShortTextAppend, CutsTheResultAt255) {
  ShortText text(GetParam().start);
  text.append(GetParam().more);
  EXPECT_EQ(text.view(), GetParam().expected);
}

// With 250 bytes in place five more fit: "1234567" leaves "12345" and loses "67". The row that
// fills to exactly 255 guards the limit from the other side, where nothing may be lost.
INSTANTIATE_TEST_SUITE_P(Cases, ShortTextAppend,
                         testing::Values(AppendCase{"FitsWhole", "ab", "cd", "abcd"},
                                         AppendCase{"FillsToExactly255", std::string(250, 'x'),
                                                    "12345", std::string(250, 'x') + "12345"},
                                         AppendCase{"LosesWhatPasses255", std::string(250, 'x'),
                                                    "1234567", std::string(250, 'x') + "12345"},
                                         AppendCase{"FullTextTakesNothing", std::string(255, 'x'),
                                                    "1", std::string(255, 'x')}),
                         test_support::CaseName());

struct InsertCase {
  const char* name;
  std::string start;
  // Counts from 1 and names the place the first new byte takes; length plus one appends, as 3 does
  // for "ab".
  std::size_t at;
  std::string more;
  std::string expected;
};

class ShortTextInsert : public testing::TestWithParam<InsertCase> {};

TEST_P(ShortTextInsert, KeepsTheFirst255OfTheResult) {
  ShortText text(GetParam().start);
  text.insert(GetParam().at, GetParam().more);
  EXPECT_EQ(text.view(), GetParam().expected);
}

// The cut applies to the finished result, so it is the old tail that goes first. 254 x and a T
// with "ab" put in at 2 give one x, "ab" and room for 252 more bytes, so the last x and the T are
// lost. With 300 y at 2 in "abc", the "a" stays, 254 y fit and "bc" is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortTextInsert,
    testing::Values(InsertCase{"AtTheStart", "cd", 1, "ab", "abcd"},
                    InsertCase{"InTheMiddle", "ad", 2, "bc", "abcd"},
                    InsertCase{"AfterTheEndAppends", "ab", 3, "cd", "abcd"},
                    InsertCase{"PushesTheTailPast255", std::string(254, 'x') + "T", 2, "ab",
                               "x" + std::string("ab") + std::string(252, 'x')},
                    InsertCase{"LongInsertDropsTheWholeTail", "abc", 2, std::string(300, 'y'),
                               "a" + std::string(254, 'y')}),
    test_support::CaseName());

struct FindCase {
  const char* name;
  std::string text;
  std::string part;
  // The first position where a match may start, counted from 1 and itself included.
  std::size_t from;
  std::size_t expected;
};

class ShortTextFind : public testing::TestWithParam<FindCase> {};

TEST_P(ShortTextFind, GivesTheOneBasedPositionOrZero) {
  EXPECT_EQ(ShortText(GetParam().text).find(GetParam().part, GetParam().from), GetParam().expected);
}

// Results count from the start of the text, not from `from`: "ab" sought from 2 in "abcabc" gives
// 4. An empty part gives 0, unlike std::string::find, which would report a match. The blank after
// \xFE ends the hex escape, which would otherwise take the b as another digit.
INSTANTIATE_TEST_SUITE_P(Cases, ShortTextFind,
                         testing::Values(FindCase{"AtTheStartIsOne", "abcabc", "ab", 1, 1},
                                         FindCase{"FirstOccurrence", "xabcabc", "bc", 1, 3},
                                         FindCase{"FromSkipsEarlierOnes", "abcabc", "ab", 2, 4},
                                         FindCase{"FromAtTheMatchFindsIt", "abcabc", "ab", 4, 4},
                                         FindCase{"MissingIsZero", "abc", "x", 1, 0},
                                         FindCase{"CaseSensitive", "ABC", "b", 1, 0},
                                         FindCase{"PartLongerThanTextIsZero", "ab", "abc", 1, 0},
                                         FindCase{"FromBeyondTheEndIsZero", "abc", "c", 4, 0},
                                         FindCase{"EmptyPartIsNeverFound", "abc", "", 1, 0},
                                         FindCase{"BytesAbove127", "a\xFE b", "\xFE", 1, 2}),
                         test_support::CaseName());

struct PartCase {
  const char* name;
  std::size_t start;
  std::size_t count;
  std::string expected;
};

class ShortTextPart : public testing::TestWithParam<PartCase> {};

TEST_P(ShortTextPart, TakesBytesFromAOneBasedStart) {
  EXPECT_EQ(ShortText("abcdef").part(GetParam().start, GetParam().count).view(),
            GetParam().expected);
}

// A count that runs too far is clipped, so 5 with 10 gives the two bytes "ef". Start 0 gives an
// empty text and is not treated as 1.
INSTANTIATE_TEST_SUITE_P(Cases, ShortTextPart,
                         testing::Values(PartCase{"FromTheStart", 1, 2, "ab"},
                                         PartCase{"ToTheEnd", 4, 255, "def"},
                                         PartCase{"CountPastTheEnd", 5, 10, "ef"},
                                         PartCase{"StartAtTheLastByte", 6, 1, "f"},
                                         PartCase{"StartBeyondTheEndIsEmpty", 7, 1, ""},
                                         PartCase{"StartZeroIsEmpty", 0, 3, ""}),
                         test_support::CaseName());

// The larger values guard against 16-bit arithmetic: 40000 would turn into -25536 if signed, and
// 65536 would wrap to 0.
TEST(ShortText, NumberHasNoSignNoLeadingZeroAndNoBlank) {
  EXPECT_EQ(ShortText::number(0).view(), "0");
  EXPECT_EQ(ShortText::number(5).view(), "5");
  EXPECT_EQ(ShortText::number(40000).view(), "40000");
  EXPECT_EQ(ShortText::number(65536).view(), "65536");
}

// `left` and `right` are the results of two separate trims of the same text, not of one trim after
// the other.
struct TrimCase {
  const char* name;
  std::string text;
  std::string left;
  std::string right;
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesBlanksOnly) {
  EXPECT_EQ(trim_left(ShortText(GetParam().text)).view(), GetParam().left);
  EXPECT_EQ(trim_right(ShortText(GetParam().text)).view(), GetParam().right);
}

// A tab stops a trim just as a letter does: " \t " loses one blank on the trimmed side and keeps
// the one beyond the tab. The s suffix keeps the closing zero byte in the string; a plain literal
// would end before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    testing::Values(TrimCase{"Empty", "", "", ""}, TrimCase{"AllBlanks", "   ", "", ""},
                    TrimCase{"BothEnds", "  a b  ", "a b  ", "  a b"},
                    TrimCase{"NothingToTrim", "ab", "ab", "ab"},
                    TrimCase{"TabsStay", "\t a \t", "\t a \t", "\t a \t"},
                    TrimCase{"TabInsideBlanks", " \t ", "\t ", " \t"},
                    TrimCase{"OtherBytesStay", "\xFF a\0"s, "\xFF a\0"s, "\xFF a\0"s}),
    test_support::CaseName());

}  // namespace
}  // namespace luvic
