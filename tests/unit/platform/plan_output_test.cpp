// PosixFileSystem::plan_output tells, without touching anything, how create_output puts the
// output in place; create_output then does just that.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/posix/posix_file_system.hpp"
#include "support/case_name.hpp"
#include "support/scratch_directory.hpp"

namespace luvic {
namespace {

namespace fs = std::filesystem;

// Compares what plan_output announces with what create_output really does, on real files in a
// scratch directory. Each case is prepared, planned, opened and given up, and then, if it is
// replaced or written in place, opened again and committed. Listings of path, size and link count
// must stay equal until the commit. After it, the text must be at the expected path and the set of
// names may differ only by that path.
std::set<std::string> listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    // Keeps a failed link count from throwing; the error value it returns then becomes part of the
    // line.
    std::error_code ignored;
    names.insert(
        entry.path().string() + " " +
        std::to_string(entry.is_regular_file() ? fs::file_size(entry.path()) : 0) + " " +
        std::to_string(entry.is_regular_file() ? fs::hard_link_count(entry.path(), ignored) : 0));
  }
  return names;
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  // The empty braces stand for the end-of-stream iterator. A file that cannot be opened reads as
  // an empty string, which the comparison with the new text then reports.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct OutputCase {
  const char* name;
  std::function<void()> prepare;  // in the temporary directory
  const char* output_name;
  OutputWay way;
  // Relative to the scratch directory, except for the device, which is given by its absolute path.
  const char* path;             // the file written; "" when refused
  bool needs_non_root = false;  // root may write where the permission bits say no
};

class PlanOutputTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    directory_ = scratch_.path();
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  // Runs before the members are destroyed, so the process has left the directory by the time
  // scratch_ goes away.
  void TearDown() override { fs::current_path(previous_); }

  test_support::ScratchDirectory scratch_;
  fs::path directory_;
  fs::path previous_;
};

TEST_P(PlanOutputTest, PlanChangesNothingAndCreateOutputFollowsIt) {
  const OutputCase& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root ignores the permission bits";
  c.prepare();
  PosixFileSystem files;
  const std::set<std::string> before = listing(directory_);
  const OutputPlan plan = files.plan_output(c.output_name);
  EXPECT_EQ(output_way_name(plan.way), std::string(output_way_name(c.way))) << plan.error.reason;
  if (c.way != OutputWay::refuse) {
    EXPECT_EQ(fs::weakly_canonical(plan.path), fs::weakly_canonical(c.path));
  }
  EXPECT_EQ(plan.error.failed(), c.way == OutputWay::refuse);
  EXPECT_EQ(plan.why.empty(), c.way != OutputWay::in_place);
  EXPECT_EQ(listing(directory_), before);

  // Given up uncommitted, create_output leaves everything as it was.
  EXPECT_EQ(files.create_output(c.output_name) != nullptr, c.way != OutputWay::refuse);
  EXPECT_EQ(listing(directory_), before);
  if (c.way == OutputWay::refuse || c.way == OutputWay::direct) return;

  // Committed, the new text is at the planned path, and no other entry came or went.
  Opened<OutputFile> out = files.create_output(c.output_name);
  ASSERT_TRUE(out);
  ASSERT_FALSE(out->write("new\r\n").failed());
  ASSERT_FALSE(out->flush().failed());
  const FileError committed = out->commit();
  ASSERT_FALSE(committed.failed()) << committed.reason;
  EXPECT_EQ(read_file(c.path), "new\r\n");
  std::set<std::string> names_after;
  for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
    names_after.insert(entry.path().string());
  }
  std::set<std::string> names_before;
  for (const std::string& line : before) names_before.insert(line.substr(0, line.find(' ')));
  names_before.insert((directory_ / c.path).lexically_normal().string());
  EXPECT_EQ(names_after, names_before);
}

// Names are matched ignoring case only when the exact spelling is missing, and a file found that
// way keeps its spelling on disk. A file that is not there yet gets an upper-cased name.
const OutputCase kOutputCases[] = {
    {"NewFile", [] {}, "TSTLUVIC.TXT", OutputWay::replace, "TSTLUVIC.TXT"},
    {"NewFileIsMadeUpperCased", [] {}, "news.txt", OutputWay::replace, "NEWS.TXT"},
    {"ExistingFile", [] { write_file("TSTLUVIC.TXT", "old"); }, "TSTLUVIC.TXT", OutputWay::replace,
     "TSTLUVIC.TXT"},
    {"ExistingFileFoundIgnoringCase", [] { write_file("tstluvic.txt", "old"); }, "TSTLUVIC.TXT",
     OutputWay::replace, "tstluvic.txt"},
    {"SpellingAsTypedWinsOverAnother",
     [] {
       write_file("out.txt", "old");
       // Both spellings exist side by side, which needs a case-sensitive file system. The exact
       // match out.txt must be taken even though the upper-cased one is there too.
       write_file("OUT.TXT", "other");
     },
     "out.txt", OutputWay::replace, "out.txt"},
    {"UpperCasedSpellingWinsOverOthers",
     [] {
       write_file("Out.txt", "old");
       // out.TXT matches neither file exactly, so the upper-cased spelling decides between them.
       write_file("OUT.TXT", "other");
     },
     "out.TXT", OutputWay::replace, "OUT.TXT"},
    {"DirectoryAsTypedWinsOverAnother",
     [] {
       fs::create_directory("sub");
       // The directory keeps its typed spelling while the new file in it is upper-cased:
       // sub/report.txt gives sub/REPORT.TXT.
       fs::create_directory("SUB");
     },
     "sub/report.txt", OutputWay::replace, "sub/REPORT.TXT"},
    {"IntoASubdirectoryByBackslash", [] { fs::create_directory("host"); }, "HOST\\NEWS.TXT",
     OutputWay::replace, "host/NEWS.TXT"},
    {"ANameOfManyCharacters", [] {}, "A234567890123456789012345678901234567890123456789.TXT",
     OutputWay::replace, "A234567890123456789012345678901234567890123456789.TXT"},
    {"MissingDirectory", [] {}, "NOWHERE\\NEWS.TXT", OutputWay::refuse, ""},
    {"ADirectory", [] { fs::create_directory("TSTLUVIC.TXT"); }, "TSTLUVIC.TXT", OutputWay::refuse,
     ""},
    {"FileWithoutWriteBits",
     [] {
       write_file("TSTLUVIC.TXT", "old");
       // Not limited to ordinary users: without write bits the output is refused even where root
       // could open the file.
       chmod("TSTLUVIC.TXT", 0444);
     },
     "TSTLUVIC.TXT", OutputWay::refuse, ""},
    {"LinkToAFile",
     [] {
       write_file("real.txt", "old");
       fs::create_symlink("real.txt", "TSTLUVIC.TXT");
     },
     "TSTLUVIC.TXT", OutputWay::replace, "real.txt"},
    {"HardLinkedFile",
     [] {
       write_file("TSTLUVIC.TXT", "old");
       // A second name for the same file. Replacing TSTLUVIC.TXT with a new file would leave
       // KEPT.TXT on the old text, so the plan must be in_place.
       fs::create_hard_link("TSTLUVIC.TXT", "KEPT.TXT");
     },
     "TSTLUVIC.TXT", OutputWay::in_place, "TSTLUVIC.TXT"},
    {"Device", [] {}, "/dev/null", OutputWay::direct, "/dev/null"},
    {"ClosedDirectoryWithoutTheFile",
     [] {
       fs::create_directory("closed");
       chmod("closed", 0555);
     },
     "CLOSED\\OUT.TXT", OutputWay::refuse, "", true},
    {"ClosedDirectoryWithAWritableFile",
     [] {
       fs::create_directory("closed");
       write_file("closed/OUT.TXT", "old");
       // Closes the directory only after the file is in it. No new file can be made beside the old
       // one, but the old one can still be written.
       chmod("closed", 0555);
     },
     "CLOSED\\OUT.TXT", OutputWay::in_place, "closed/OUT.TXT", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlanOutputTest, ::testing::ValuesIn(kOutputCases),
                         test_support::CaseName());

// The direct way with an empty path is a valid plan, unlike the empty path in refused rows.
TEST(PlanOutputStandardOutputTest, EmptyNameIsWrittenDirectly) {
  PosixFileSystem files;
  const OutputPlan plan = files.plan_output("");
  EXPECT_EQ(plan.way, OutputWay::direct);
  EXPECT_EQ(plan.path, "");
}

}  // namespace
}  // namespace luvic
