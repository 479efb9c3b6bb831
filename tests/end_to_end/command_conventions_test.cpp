// The built program's Linux conventions: -h and --help as "?", and --check on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/process.hpp"
#include "support/wide_lines.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;
using namespace test_support;  // the test kit

// Every entry of a directory with its contents.
const auto contents_of = test_support::directory_entries;

// Each test gets a fixture object of its own, and with it a scratch directory filled with the
// examples, so a test may rename, remove or rewrite the host's files without disturbing another.
class CommandConventionsTest : public ::testing::Test {
 protected:
  ProcessResult luvic(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), test_support::luvic_program());
    return run_command(arguments, host_);
  }

  // Must stay above host_: members are initialised in the order of their declaration, and host_
  // takes its path from this one.
  ScratchDirectory host_directory_ = ScratchDirectory::with_examples();
  const fs::path host_ = host_directory_.path();
};

// In any directory, a host's or not: the help goes to standard output, to be paged or kept.
TEST_F(CommandConventionsTest, HelpIsPrintedOnStandardOutputAnywhere) {
  // None of the host's files lie here, so the help must come without a configuration or message
  // base, and must leave nothing behind.
  const fs::path empty = host_ / "empty";
  fs::create_directory(empty);
  for (const char* help : {"-h", "--help"}) {
    ProcessResult result = run_command({test_support::luvic_program(), help}, empty.string());
    EXPECT_EQ(result.exit_status, 0) << help;
    EXPECT_NE(result.out.find("Usage: luvic [-I:TEMPLATE] [-O:OUTPUT]"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, "") << help;
    EXPECT_EQ(test_support::lines_wider_than(result.out, 80), std::vector<std::string>{});
  }
  EXPECT_TRUE(fs::is_empty(empty));
}

// Unlike -h, the question mark gives its usage text on standard error, also with status 0.
TEST_F(CommandConventionsTest, QuestionMarkKeepsTheUsageScreen) {
  const auto before = contents_of(host_);
  ProcessResult question = luvic({"?"});
  EXPECT_EQ(question.exit_status, 0);
  EXPECT_NE(question.err.find("  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]"), std::string::npos)
      << question.err;
  EXPECT_EQ(contents_of(host_), before);  // no output file was made
}

// Status 2 keeps a mistyped option apart from the 1 that --check gives for what it finds. The
// unchanged directory shows that no run was started with the option ignored.
TEST_F(CommandConventionsTest, UnknownLongOptionIsNoRun) {
  const auto before = contents_of(host_);
  for (const char* option : {"--chek", "--output=x.txt"}) {
    ProcessResult result = luvic({option});
    EXPECT_EQ(result.exit_status, 2) << option;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "luvic: unknown option '" + std::string(option) +
                              "'\nTry 'luvic --help' for more information.\n");
  }
  EXPECT_EQ(contents_of(host_), before);
}

TEST_F(CommandConventionsTest, CheckNamesTheItemsOfAShiftedConfiguration) {
  std::string configuration = read_file(host_ / "LUVIC.CFG");
  const std::string monday = "Monday\r\n";
  // The new line goes right behind Monday's, which moves what follows down by one. The example
  // must hold that name with CR LF: find would otherwise give npos, and npos + 8 wraps round to 7.
  configuration.insert(configuration.find(monday) + monday.size(), "# midweek\r\n");
  std::ofstream(host_ / "LUVIC.CFG", std::ios::binary) << configuration;
  const auto before = contents_of(host_);

  ProcessResult check = luvic({"--check"});
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_NE(check.out.find("line 10 starts with \"#\": here that is no comment but Tuesday's name"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("line 16 is empty, so February has no name"), std::string::npos)
      << check.out;
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(contents_of(host_), before);
}

TEST_F(CommandConventionsTest, CheckFindsNamesAsARunDoes) {
  fs::rename(host_ / "LUVIC.CFG", host_ / "luvic.cfg");
  fs::create_directory(host_ / "out");
  ProcessResult check = luvic({"--check", "-o:OUT\\NEWS.TXT"});
  EXPECT_EQ(check.exit_status, 0) << check.out;
  EXPECT_NE(check.out.find("LUVIC.CFG      LUVIC.CFG (found as luvic.cfg)"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("OUT\\NEWS.TXT (found as out/NEWS.TXT): made as a new file"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(fs::is_empty(host_ / "out"));
}

// Every fault at once, with the names as the system finds them: each line still fits a terminal
// of 80 columns, and the read-only output is called so.
TEST_F(CommandConventionsTest, CheckOfABrokenSetUpFitsEightyColumns) {
  fs::remove(host_ / "TSTHOST.DMS");
  fs::rename(host_ / "TAGLINES.TXT", host_ / "taglines.old");
  // The month is written in UTF-8, two bytes for one letter, and the lines end with LF alone.
  std::ofstream(host_ / "LUVIC.TXT", std::ios::binary) << "M\xC3\xA4rz $A\nnext\n";
  std::ofstream(host_ / "TSTLUVIC.TXT", std::ios::binary) << "old\r\n";
  fs::permissions(host_ / "TSTLUVIC.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ProcessResult check = luvic({"--check"});
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_EQ(test_support::lines_wider_than(check.out, 80), std::vector<std::string>{}) << check.out;
  EXPECT_NE(check.out.find("\n    read-only: "), std::string::npos) << check.out;
  // The line ends on both sides pin the whole line, so that a count of 11 missing could not pass
  // for 1.
  EXPECT_NE(check.out.find("\n1 missing, 1 read-only, 3 warning(s).\n"), std::string::npos)
      << check.out;
}

}  // namespace
}  // namespace luvic
