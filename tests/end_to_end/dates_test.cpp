// The clock's values in the output file, with the wall clock faked by libfaketime.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/case_name.hpp"
#include "support/host_files.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

// Names unlike any locale's, so every name must come from the configuration.
const std::string kConfiguration = [] {
  // Starts from the test kit's German names and changes only the heading and the tagline file,
  // whose name each test then either writes or leaves absent.
  Configuration german = Configuration::german();
  german.heading = "# names in German";
  german.tagline_file = "TAGS.TXT";
  return german.text();
}();
// S comes last so that line() can append the tagline to the other values. The variables that
// depend on the message base are left out, which leaves the clock and the tagline to decide the
// result.
constexpr std::string_view kTemplate = "d=$d D=$D M=$M J=$J T=$T S=$S\r\n";
// With one line in the tagline file, the pick by chance can have only one result.
constexpr std::string_view kTagline = "Die einzige Zeile";
// Two blanks, 248, a blank, 249, a blank, "ZiZo-zE", a blank, 249, ". ..Happy New Year!!!....".
constexpr std::string_view kNewYear = "  \xF8 \xF9 ZiZo-zE \xF9 . ..Happy New Year!!!....";

// One moment and the whole output file it must give, line end included.
struct DateCase {
  const char* name;
  const char* clock;  // a frozen FAKETIME, read in UTC
  std::string expected;
};

// GoogleTest finds this by the argument's type and prints the case's name in its messages in place
// of the object's raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// The values must be given in the template's order, d D M J T: "d=Montag D=1 M=Februar J=2027
// T=14:00:07" with the tagline "x" becomes that text followed by " S=x" and CR LF.
std::string line(std::string_view values, std::string_view tagline) {
  return std::string(values) + " S=" + std::string(tagline) + "\r\n";
}

// The greeting belongs to 1 January alone, so the day after it and the first of another month are
// tried too. Days carry no leading zero, while hours, minutes and seconds do. The table must stand
// above the instantiation, which copies it while the file's globals are being initialised.
const DateCase kDates[] = {
    {"NewYearsDayGivesTheNewYearText", "2027-01-01 10:00:00",
     line("d=Freitag D=1 M=Januar J=2027 T=10:00:00", kNewYear)},
    {"SecondOfJanuaryKeepsThePickedTagline", "2027-01-02 00:00:00",
     line("d=Samstag D=2 M=Januar J=2027 T=00:00:00", kTagline)},
    {"FirstOfFebruaryKeepsThePickedTagline", "2027-02-01 14:00:07",
     line("d=Montag D=1 M=Februar J=2027 T=14:00:07", kTagline)},
    {"DayWithoutLeadingZeroTimeWithLeadingZeros", "2000-01-05 09:05:03",
     line("d=Mittwoch D=5 M=Januar J=2000 T=09:05:03", kTagline)},
    {"LastSecondOfTheYear", "2026-12-31 23:59:59",
     line("d=Donnerstag D=31 M=Dezember J=2026 T=23:59:59", kTagline)},
    {"DayAfterLeapDayWithACodePage437MonthName", "2028-03-01 12:34:56",
     line("d=Mittwoch D=1 M=M\x84rz J=2028 T=12:34:56", kTagline)},
    {"LeapDay", "2028-02-29 23:00:00",
     line("d=Dienstag D=29 M=Februar J=2028 T=23:00:00", kTagline)},
    // The first second a 32-bit time_t cannot hold.
    {"FirstSecondPast2038", "2038-01-19 03:14:08",
     line("d=Dienstag D=19 M=Januar J=2038 T=03:14:08", kTagline)},
};

class ClockValues : public testing::TestWithParam<DateCase> {};

TEST_P(ClockValues, ReachTheOutputFile) {
  const DateCase& c = GetParam();
  // Without libfaketime there is no environment to run in, and the real clock could not give the
  // expected line, so the case is skipped and not failed.
  std::optional<Environment> faked = faketime_environment(c.clock);
  if (!faked) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.CFG", kConfiguration);
  dir.write("TAGS.TXT", std::string(kTagline) + "\r\n");
  dir.write("LUVIC.TXT", kTemplate);

  ProcessResult run = run_luvic(dir, {.environment = *faked});

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FakedClock, ClockValues, testing::ValuesIn(kDates),
                         test_support::CaseName());

// TAGS.TXT is named in the configuration but never written here, so the fallback text must take
// the place of $S while the date values come out as usual. The parameterised tests run under the
// prefix FakedClock, which keeps this plain suite of the same name apart from them.
TEST(ClockValues, MissingTaglineFileGivesTheFallbackInCodePage437) {
  std::optional<Environment> faked = faketime_environment("2027-06-15 08:00:00");
  if (!faked) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.CFG", kConfiguration);
  dir.write("LUVIC.TXT", kTemplate);
  ProcessResult run = run_luvic(dir, {.environment = *faked});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"),
            line("d=Dienstag D=15 M=Juni J=2027 T=08:00:00", "\xFE No TagLiNe AvailaBle..."));
}

// libfaketime leaves two files in /dev/shm for every process it is preloaded into: the test kit
// removes those of each child it has waited for.
TEST(ClockValues, FakedRunLeavesNothingInSharedMemory) {
  std::optional<Environment> faked = faketime_environment("2027-06-15 08:00:00");
  if (!faked) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  ScratchDirectory dir = ScratchDirectory::with_examples();
  const StartedProcess run = start_luvic(dir, {.environment = *faked});
  EXPECT_EQ(wait_process(run).exit_status, 0);
  const std::string id = std::to_string(run.pid);
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/faketime_shm_" + id));
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem.faketime_sem_" + id));
}

}  // namespace
}  // namespace luvic::e2e
