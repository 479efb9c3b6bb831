// luvic.exe under Wine writes the same bytes as the Linux program for the same files and moment.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "end_to_end/windows/wine_run.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

struct SameCase {
  const char* name;
  const char* when;                          // the frozen wall clock, as faketime takes it
  std::optional<std::string> configuration;  // LUVIC.CFG instead of the example's
  std::vector<std::string> arguments;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

// German names with a code page 437 letter above 127.
const std::string kGermanConfiguration = [] {
  Configuration german = Configuration::german();
  german.no_mail = "niemand, leider";
  return german.text();
}();

const SameCase kCases[] = {
    {"ExampleTemplateOnAWeekday", "2027-06-15 08:05:09", std::nullopt, {}},
    {"ExampleTemplateOnNewYearsDay", "2027-01-01 00:00:07", std::nullopt, {}},
    {"ExampleTemplateBeforeMidnight", "2026-12-31 23:59:59", std::nullopt, {}},
    {"NamesInCodePage437", "2027-03-07 12:00:00", kGermanConfiguration, {}},
    {"ExampleTemplateToStandardOutput", "2027-06-15 08:05:09", std::nullopt, {"-o:"}},
};

class SameAsLinux : public testing::TestWithParam<SameCase> {};

// One tagline, so that the random pick is the same on both; the clock frozen for both runs
// (faketime's library works in Wine's processes too).
TEST_P(SameAsLinux, WritesTheSameBytes) {
  if (!windows_program()) GTEST_SKIP() << "LUVIC_TEST_WINDOWS_PROGRAM does not name luvic.exe";
  const SameCase& c = GetParam();
  std::optional<Environment> clock = faketime_environment(c.when);
  if (!clock) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  ScratchDirectory linux_dir = ScratchDirectory::with_examples();
  ScratchDirectory windows_dir = ScratchDirectory::with_examples();
  for (const ScratchDirectory* dir : {&linux_dir, &windows_dir}) {
    dir->write("TAGLINES.TXT", "Backup not found: (A)bort (R)etry (P)anic \xFE\r\n");
    if (c.configuration) dir->write("LUVIC.CFG", *c.configuration);
  }

  ProcessResult linux_run = run_luvic(linux_dir, {.arguments = c.arguments, .environment = *clock});
  ProcessResult windows_run =
      run_windows_luvic(windows_dir, {.arguments = c.arguments, .environment = *clock});

  EXPECT_EQ(linux_run.err, "");
  EXPECT_EQ(windows_run.err, linux_run.err);
  EXPECT_EQ(windows_run.exit_status, 0);
  EXPECT_EQ(windows_run.out, linux_run.out);
  EXPECT_EQ(windows_dir.files(), linux_dir.files());
}

INSTANTIATE_TEST_SUITE_P(UnderWine, SameAsLinux, testing::ValuesIn(kCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
