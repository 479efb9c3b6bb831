// parse_command_line and usage_requested over the ways a command line can be written.
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace luvic {
namespace {

// Runs each row's arguments through parse_command_line, which fills a RunState, and compares the
// resulting names with the row's. The names as typed are then compared through upper_cased, and
// usage_requested gets the same arguments. A row holds the expected names in upper case, with
// LUVIC.TXT and TSTLUVIC.TXT standing for options that were not given.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input_name;
  std::string output_name;
  bool usage = false;
};

// Changes ASCII letters alone: 'i' is 105 and becomes 73, 'I', while a byte such as \x84 passes
// through. The length stays the same, so comparing typed names this way also checks where they
// were cut.
std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return upper;
}

// Ten characters more than a name may keep. It has to stand above kCases, because objects in one
// source file are initialised in the order they are defined.
const std::string k90 = std::string(90, 'n');

// Rows that leave out the last value expect no usage text. In "-O:X-I:Y" both markers count: the
// input name is what follows -I:, and the output name runs on to the end because no blank comes
// before the second marker.
const CommandLineCase kCases[] = {
    {"NoArgumentsGiveTheDefaults", {}, "LUVIC.TXT", "TSTLUVIC.TXT"},
    {"LowerCaseOptionIsUpperCased", {"-i:mine.txt"}, "MINE.TXT", "TSTLUVIC.TXT"},
    {"BothOptions", {"-I:A.TXT", "-O:B.TXT"}, "A.TXT", "B.TXT"},
    {"BothOptionsTheOtherWayRound", {"-O:B.TXT", "-I:A.TXT"}, "A.TXT", "B.TXT"},
    {"LongSecondArgumentNeverJoinsTheFirstName",
     {"-I:A.TXT", "-O:TSTLUVIC.TXT"},
     "A.TXT",
     "TSTLUVIC.TXT"},
    {"AccentedLetterStays", {"-i:b\x84r.txt"}, "B\x84R.TXT", "TSTLUVIC.TXT"},
    {"DirectoryPartIsKept", {"-i:c:\\text\\news.txt"}, "C:\\TEXT\\NEWS.TXT", "TSTLUVIC.TXT"},
    {"BareMarkerIsAnEmptyName", {"-I:"}, "", "TSTLUVIC.TXT"},
    {"BareMarkerDoesNotTakeTheSecondArgument", {"-I:", "NAME.TXT"}, "", "TSTLUVIC.TXT"},
    {"BareOutputMarkerIsStandardOutput", {"-O:"}, "LUVIC.TXT", ""},
    {"ThirdArgumentIsNeverRead", {"a", "b", "-O:C.TXT"}, "LUVIC.TXT", "TSTLUVIC.TXT"},
    {"NameIsCutAt80", {"-I:" + k90}, std::string(80, 'N'), "TSTLUVIC.TXT"},
    {"MarkerInsideTheOtherName", {"-O:X-I:Y"}, "Y", "X-I:Y"},
    {"OnlyTheFirstMarkerCounts", {"-I:A.TXT", "-I:B.TXT"}, "A.TXT", "TSTLUVIC.TXT"},
    {"MarkerInsideAnArgument", {"xx-I:A.TXT"}, "A.TXT", "TSTLUVIC.TXT"},
    {"BlankInsideAnArgumentIsPartOfTheName", {"-O:my file.txt"}, "LUVIC.TXT", "MY FILE.TXT"},
    {"BlankBeforeAnotherOptionEndsTheName", {"-I:a b.txt -o:c d.txt"}, "A B.TXT", "C D.TXT"},
    {"BlankBeforeAnotherOptionTheOtherWayRound", {"-o:out -i:in"}, "IN", "OUT"},
    {"BlankBeforeOtherTextStaysInTheName", {"-I:a -x:b"}, "A -X:B", "TSTLUVIC.TXT"},
    {"TrailingBlankStaysInTheName", {"-I:a ", "-O:b"}, "A ", "B"},
    {"MisspelledOptionIsIgnored", {"-X:A.TXT", "/I:B"}, "LUVIC.TXT", "TSTLUVIC.TXT"},
    // The joined text keeps 255 characters: a marker behind them is not seen.
    {"CommandTextIsCutAt255", {std::string(260, 'x'), "-O:Z"}, "LUVIC.TXT", "TSTLUVIC.TXT"},
    {"LoneQuestionMark", {"?"}, "LUVIC.TXT", "TSTLUVIC.TXT", true},
    {"SlashQuestionMark", {"/?"}, "LUVIC.TXT", "TSTLUVIC.TXT", true},
    {"QuestionMarkInsideAName", {"-I:A?.TXT"}, "A?.TXT", "TSTLUVIC.TXT", true},
    {"QuestionMarkOnlyInTheSecondArgument", {"-I:A.TXT", "?"}, "A.TXT", "TSTLUVIC.TXT"},
    {"QuestionMarkInTheThirdArgument", {"a", "b", "?"}, "LUVIC.TXT", "TSTLUVIC.TXT"},
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, GivesTheNamesAndTheUsageQuestion) {
  // The views point into the strings of the test parameter, which outlives the test body.
  std::vector<std::string_view> arguments(GetParam().arguments.begin(), GetParam().arguments.end());
  RunState state;
  parse_command_line(arguments, state);
  EXPECT_EQ(state.input_name.view(), GetParam().input_name);
  EXPECT_EQ(state.output_name.view(), GetParam().output_name);
  // The typed names are the same names before upper-casing.
  EXPECT_EQ(upper_cased(state.typed_input_name.view()), GetParam().input_name);
  EXPECT_EQ(upper_cased(state.typed_output_name.view()), GetParam().output_name);
  // This question is put to the arguments, not to the parsed state: "-I:A?.TXT" both sets a name
  // and asks for the usage text.
  EXPECT_EQ(usage_requested(arguments), GetParam().usage);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic
