// holds_utf8_letters: UTF-8 of accented letters, told apart from code page 437 text.
#include "run/utf8_letters.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace luvic {
namespace {

struct Utf8Case {
  const char* name;
  const char* bytes;
  bool utf8_letters;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

const Utf8Case kCases[] = {
    {"Ascii", "Monday, 5 March", false},
    {"GermanInUtf8", "M\xC3\xA4rz", true},
    {"SharpSInUtf8", "Gr\xC3\xBC\xC3\x9F\x65", true},
    {"PolishInUtf8", "\xC5\x81\xC3\xB3\x64\xC5\xBA", true},
    {"CyrillicInUtf8", "\xD0\x9C\xD0\xB0\xD1\x80\xD1\x82", true},
    // Code page 437 as the host writes it: "März" with 0x84, a frame of box-drawing characters.
    {"GermanInCodePage437", "M\x84rz", false},
    {"BoxDrawingInCodePage437", "\xC9\xCD\xCD\xBB", false},
    {"BlocksInCodePage437", "\xDB\xDB\xB2\xB1\xB0", false},
    // UTF-8, but no letter: a sign is no sign of a name written on Linux.
    {"MultiplicationSignInUtf8", "3 \xC3\x97 4", false},
    {"EuroSignInUtf8", "5 \xE2\x82\xAC", false},
    {"LeadByteAtTheEnd", "abc\xC3", false},
    // A letter's bytes beside code page 437 characters: the line is no UTF-8 text.
    {"LetterAmongCodePage437", "\xC3\xA4 \xC9\xCD\xBB", false},
};

class Utf8Letters : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Letters, AreFoundOnlyWhereTheBytesReadAsUtf8Letters) {
  EXPECT_EQ(holds_utf8_letters(GetParam().bytes), GetParam().utf8_letters);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Letters, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic
