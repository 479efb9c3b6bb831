// The installed layout: cmake --install into a temporary prefix, then the installed program,
// manual page and examples used as a sysop would use them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/process.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;
using namespace test_support;  // the test kit

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class InstallTest : public ::testing::Test {
 protected:
  // The install runs once for the whole suite and its result is kept in install_; every test then
  // reads the same installed tree.
  static void SetUpTestSuite() {
    prefix_directory_ = std::make_unique<ScratchDirectory>();
    prefix_ = prefix_directory_->path();
    // cmake --install wants the top of the build tree, taken here as the directory that holds the
    // binary: /src/build/luvic gives /src/build.
    const std::string build = fs::path(LUVIC_BINARY).parent_path().string();
    install_ = run_command({"cmake", "--install", build, "--prefix", prefix_.string()}, "/");
  }
  static void TearDownTestSuite() { prefix_directory_.reset(); }

  // A failed assertion in SetUp keeps the test body from running, so a broken install shows
  // cmake's own output rather than a string of missing files.
  void SetUp() override { ASSERT_EQ(install_.exit_status, 0) << install_.out << install_.err; }

  static std::string installed_luvic() { return (prefix_ / "bin" / "luvic").string(); }
  static fs::path installed_examples() { return prefix_ / "share/doc/luvic/examples"; }

  static inline std::unique_ptr<ScratchDirectory> prefix_directory_;
  static inline fs::path prefix_;
  static inline ProcessResult install_;
  ScratchDirectory host_directory_;
  // Built from host_directory_, so it must stay declared after it: members are initialised in
  // order of declaration. Each test has its own fixture object and thus its own host directory.
  const fs::path host_ = host_directory_.path();
};

TEST_F(InstallTest, PutsProgramManualPageAndExamplesInPlace) {
  struct stat st;
  // This has to be an ASSERT: st is uninitialised when stat fails, and the next line reads it.
  ASSERT_EQ(stat(installed_luvic().c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/man/man1/luvic.1"));
  std::set<std::string> examples = names_in(LUVIC_EXAMPLES);
  // Comparing whole sets catches an extra installed file as well as a missing one; the loop then
  // compares the bytes.
  EXPECT_EQ(names_in(installed_examples()), examples);
  for (const std::string& name : examples) {
    EXPECT_EQ(read_file(installed_examples() / name), read_file(fs::path(LUVIC_EXAMPLES) / name))
        << name;
  }
}

TEST_F(InstallTest, InstalledProgramTellsItsVersionTouchingNothing) {
  ProcessResult version = run_command({installed_luvic(), "--version"}, host_);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "luvic 4.02\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(names_in(host_).empty());
}

TEST_F(InstallTest, InstalledExamplesMakeACleanSetUp) {
  fs::copy(installed_examples(), host_);
  // Taken before --check, so that the comparison below shows a file it added or removed. The plain
  // run comes last because it does add one, TSTLUVIC.TXT.
  const std::set<std::string> before = names_in(host_);
  ProcessResult check = run_command({installed_luvic(), "--check"}, host_);
  EXPECT_EQ(check.exit_status, 0) << check.out;
  EXPECT_NE(check.out.find("All is in place"), std::string::npos) << check.out;
  EXPECT_EQ(names_in(host_), before);

  ProcessResult run = run_command({installed_luvic()}, host_);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(fs::exists(host_ / "TSTLUVIC.TXT"));
}

TEST_F(InstallTest, ManualPageFormatsWithoutWarnings) {
  // command -v is built into the shell, hence sh -c.
  if (run_command({"sh", "-c", "command -v groff"}, "/").exit_status != 0) {
    GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
  }
  const std::string page = (prefix_ / "share/man/man1/luvic.1").string();
  // -z drops the formatted page and -ww turns on all warnings. They go to standard error and need
  // not change the exit status, so both are checked.
  ProcessResult lint = run_command({"groff", "-man", "-ww", "-z", page}, "/");
  EXPECT_EQ(lint.exit_status, 0);
  EXPECT_EQ(lint.err, "");
}

}  // namespace
}  // namespace luvic
