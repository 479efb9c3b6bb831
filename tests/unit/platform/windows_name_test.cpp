// usable_windows_name: which names luvic.exe hands to Windows and which it refuses itself.
#include "platform/shared/windows_name.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"

namespace luvic {
namespace {

struct NameCase {
  const char* name;
  std::string file_name;
  // True also for names that are no plain file, such as C: or the empty name: the column tells
  // which names are refused, not whether one could be opened.
  bool usable;
};

const NameCase kNameCases[] = {
    {"PlainName", "TSTLUVIC.TXT", true},
    {"DirectoriesAndSlashes", "OUT\\SUB/NEWS.TXT", true},
    {"DriveWithPath", "C:\\HOST\\TSTLUVIC.TXT", true},
    {"DriveRelative", "D:NEWS.TXT", true},
    {"DriveAlone", "C:", true},
    {"LongPathPrefix", "\\\\?\\C:\\HOST\\NEWS.TXT", true},
    {"DevicePrefix", "\\\\.\\COM1", true},
    {"ColonPastTheDriveNamesAStream", "C:\\HOST\\NEWS.TXT:HIDDEN", false},
    {"ColonInAPlainName", "NEWS.TXT:HIDDEN", false},
    {"ColonAfterADigit", "1:NEWS.TXT", false},
    {"SecondColonAfterTheDrive", "C::NEWS.TXT", false},
    {"ColonInADirectoryName", "AB:C\\NEWS.TXT", false},
    {"DriveRelativeDirectory", "A:B\\NEWS.TXT", true},
    {"ColonPastALongPathPrefixsDrive", "\\\\?\\C:\\NEWS.TXT:X", false},
    {"CharacterCodePage437Lacks", "\x1A.TXT", false},
    {"SuchACharacterInsideAName", "M\x1A\x84RZ.TXT", false},
    {"AccentedLetterOfCodePage437", "M\x84RZ.TXT", true},
    {"EmptyName", "", true},
};

class UsableWindowsName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UsableWindowsName, TellsWhatWindowsWouldTakeForTheFileMeant) {
  EXPECT_EQ(usable_windows_name(GetParam().file_name), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Names, UsableWindowsName, ::testing::ValuesIn(kNameCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
