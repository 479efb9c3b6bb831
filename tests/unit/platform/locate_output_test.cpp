// PosixFileSystem::locate_output: tells, without touching anything, what create_output would do.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/posix/posix_file_system.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;

// Checks locate_output against real files in a fresh temporary directory, then calls create_output
// with the same name, which must succeed exactly when the expected path is not empty. Each table
// row builds its own starting state through prepare. The fixture enters the directory first, so
// relative names land there, and restores the old current directory afterwards. Listings of path
// and size, taken before and after the calls, show whether an entry came, went or changed length.
std::set<std::string> listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    names.insert(entry.path().string() + " " +
                 std::to_string(entry.is_regular_file() ? fs::file_size(entry.path()) : 0));
  }
  return names;
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }

struct OutputCase {
  const char* name;
  // Runs after SetUp has changed the current directory, so the relative names in the table resolve
  // there.
  std::function<void()> prepare;  // in the temporary directory
  const char* output_name;
  const char* expected;           // "" when it cannot be created
  bool needs_non_root;            // root may write where the permission bits say no
  bool written_in_place = false;  // create_output empties the old file at once
};

class LocateOutputTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters with the name it chose, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/luvic-locate-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    // The current directory belongs to the whole process, so it is put back before the temporary
    // one is removed.
    fs::current_path(previous_);
    for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
      // A directory left at 0555 does not let its entries be unlinked by an ordinary user, so
      // remove_all would fail on the closed cases without this.
      chmod(entry.path().c_str(), 0755);
    }
    fs::remove_all(directory_);
  }

  fs::path directory_;
  fs::path previous_;
};

TEST_P(LocateOutputTest, AgreesWithCreateOutputAndChangesNothing) {
  if (GetParam().needs_non_root && geteuid() == 0) GTEST_SKIP() << "root ignores the bits";
  GetParam().prepare();
  PosixFileSystem files;
  // Taken after prepare, so the files that the case itself made are part of the baseline.
  const std::set<std::string> before = listing(directory_);
  EXPECT_EQ(files.locate_output(GetParam().output_name), GetParam().expected);
  EXPECT_EQ(listing(directory_), before);
  // create_output, given up uncommitted, leaves everything as it was too, but for a file that
  // can only be written in place.
  EXPECT_EQ(files.create_output(GetParam().output_name) != nullptr,
            std::string(GetParam().expected) != "");
  if (!GetParam().written_in_place) {
    EXPECT_EQ(listing(directory_), before);
  }
}

const OutputCase kOutputCases[] = {
    {"NewFile", [] {}, "TSTLUVIC.TXT", "TSTLUVIC.TXT", false},
    {"ExistingFile", [] { write_file("TSTLUVIC.TXT", "old"); }, "TSTLUVIC.TXT", "TSTLUVIC.TXT",
     false},
    {"ExistingFileFoundIgnoringCase", [] { write_file("tstluvic.txt", "old"); }, "TSTLUVIC.TXT",
     "tstluvic.txt", false},
    {"IntoASubdirectoryByBackslash", [] { fs::create_directory("host"); }, "HOST\\NEWS.TXT",
     "host/NEWS.TXT", false},
    {"MissingDirectory", [] {}, "NOWHERE\\NEWS.TXT", "", false},
    {"ADirectory", [] { fs::create_directory("TSTLUVIC.TXT"); }, "TSTLUVIC.TXT", "", false},
    {"FileWithoutWriteBits",
     [] {
       write_file("TSTLUVIC.TXT", "old");
       chmod("TSTLUVIC.TXT", 0444);
     },
     "TSTLUVIC.TXT", "", false},
    {"LinkToAFile",
     [] {
       write_file("real.txt", "old");
       // The link's own name is asked for, and the answer must be its target, real.txt.
       symlink("real.txt", "TSTLUVIC.TXT");
     },
     "TSTLUVIC.TXT", "real.txt", false},
    {"ClosedDirectoryWithoutTheFile",
     [] {
       fs::create_directory("closed");
       // Mode 0555 still allows listing and entering the directory, but no new entry can be made
       // in it.
       chmod("closed", 0555);
     },
     "CLOSED\\OUT.TXT", "", true},
    {"ClosedDirectoryWithAWritableFile",
     [] {
       fs::create_directory("closed");
       // Has to come before the chmod, which would stop an ordinary user from creating the file.
       write_file("closed/OUT.TXT", "old");
       chmod("closed", 0555);
     },
     "CLOSED\\OUT.TXT", "closed/OUT.TXT", true, true},
};

// The row's name becomes the last part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LocateOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty result here means there is no file to name, though it is the same value as for an
// output that cannot be created.
TEST(LocateOutputStandardOutputTest, EmptyNameIsNoFile) {
  PosixFileSystem files;
  EXPECT_EQ(files.locate_output(ShortText()), "");
}

}  // namespace
}  // namespace luvic
