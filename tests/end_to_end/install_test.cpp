// The installed layout: cmake --install into a temporary prefix, then the installed program,
// manual page and examples used as a sysop would use them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "end_to_end/run_command.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;
using testing::run_command;
using testing::slurp;

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/luvic-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    prefix_ = pattern;
    const std::string build = fs::path(LUVIC_BINARY).parent_path().string();
    install_ = run_command({"cmake", "--install", build, "--prefix", prefix_.string()}, "/");
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }

  void SetUp() override {
    ASSERT_EQ(install_.status, 0) << install_.out << install_.err;
    char pattern[] = "/tmp/luvic-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    host_ = pattern;
  }
  void TearDown() override { fs::remove_all(host_); }

  static std::string installed_luvic() { return (prefix_ / "bin" / "luvic").string(); }
  static fs::path installed_examples() { return prefix_ / "share/doc/luvic/examples"; }

  static inline fs::path prefix_;
  static inline testing::CommandResult install_;
  fs::path host_;
};

TEST_F(InstallTest, PutsProgramManualPageAndExamplesInPlace) {
  struct stat st;
  ASSERT_EQ(stat(installed_luvic().c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/man/man1/luvic.1"));
  std::set<std::string> examples = names_in(LUVIC_EXAMPLES);
  EXPECT_EQ(names_in(installed_examples()), examples);
  for (const std::string& name : examples) {
    EXPECT_EQ(slurp(installed_examples() / name), slurp(fs::path(LUVIC_EXAMPLES) / name)) << name;
  }
}

TEST_F(InstallTest, InstalledProgramTellsItsVersionTouchingNothing) {
  testing::CommandResult version = run_command({installed_luvic(), "--version"}, host_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "luvic 4.02\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(names_in(host_).empty());
}

TEST_F(InstallTest, InstalledExamplesMakeACleanSetUp) {
  fs::copy(installed_examples(), host_);
  const std::set<std::string> before = names_in(host_);
  testing::CommandResult check = run_command({installed_luvic(), "--check"}, host_);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("All is in place"), std::string::npos) << check.out;
  EXPECT_EQ(names_in(host_), before);

  testing::CommandResult run = run_command({installed_luvic()}, host_);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::exists(host_ / "TSTLUVIC.TXT"));
}

TEST_F(InstallTest, ManualPageFormatsWithoutWarnings) {
  if (run_command({"sh", "-c", "command -v groff"}, "/").status != 0) {
    GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
  }
  const std::string page = (prefix_ / "share/man/man1/luvic.1").string();
  testing::CommandResult lint = run_command({"groff", "-man", "-ww", "-z", page}, "/");
  EXPECT_EQ(lint.status, 0);
  EXPECT_EQ(lint.err, "");
}

}  // namespace
}  // namespace luvic
