// One contract for the seam's files, run against the POSIX file system and the in-memory fake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "platform/interfaces/file_system.hpp"
#include "platform/posix/posix_file_system.hpp"
#include "support/case_name.hpp"
#include "support/scratch_directory.hpp"

namespace luvic {
namespace {

// A directory of files behind a FileSystem, set up and looked at from outside it.
class FileWorld {
 public:
  // Virtual because the fixture owns its world through a pointer to this base.
  virtual ~FileWorld() = default;
  virtual FileSystem& files() = 0;
  virtual void put(const std::string& path, const std::string& bytes) = 0;
  virtual void make_directory(const std::string& path) = 0;
  virtual void make_read_only(const std::string& path) = 0;
  virtual std::optional<std::string> contents(const std::string& path) = 0;
  // The names in the top directory, sorted.
  virtual std::vector<std::string> entries() = 0;
  // Whether standard input and output are as open as they were at the start.
  virtual bool standard_streams_kept() = 0;
};

class PosixWorld final : public FileWorld {
 public:
  // The tests use relative names, so the process's current directory is moved into the scratch
  // directory. The old one has to be read before the move. Being process-wide, the change allows
  // only one such world at a time.
  PosixWorld() {
    directory_ = scratch_.path();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    streams_ = stream_state();
  }
  // A destructor's body runs before its members are destroyed, so the process has left the scratch
  // directory by the time scratch_ goes.
  ~PosixWorld() override { std::filesystem::current_path(previous_); }
  FileSystem& files() override { return files_; }
  void put(const std::string& path, const std::string& bytes) override {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void make_directory(const std::string& path) override { std::filesystem::create_directory(path); }
  void make_read_only(const std::string& path) override { chmod(path.c_str(), 0444); }
  std::optional<std::string> contents(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    // No value means that the file does not open, which keeps a missing file apart from an empty
    // one.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> entries() override {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." but promises no order, hence the sort below. It lists
    // the current directory, which the constructor has made the scratch directory.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool standard_streams_kept() override { return stream_state() == streams_; }

 private:
  test_support::ScratchDirectory scratch_;
  static std::pair<bool, bool> stream_state() {
    // F_GETFD changes nothing and gives -1 for a descriptor that is not open, so it can tell
    // whether input or output was closed.
    return {fcntl(STDIN_FILENO, F_GETFD) != -1, fcntl(STDOUT_FILENO, F_GETFD) != -1};
  }

  PosixFileSystem files_;
  std::filesystem::path directory_;
  std::filesystem::path previous_;
  std::pair<bool, bool> streams_;
};

class FakeWorld final : public FileWorld {
 public:
  FileSystem& files() override { return files_; }
  void put(const std::string& path, const std::string& bytes) override {
    files_.add_file(path, bytes);
  }
  void make_directory(const std::string& path) override { files_.add_directory(path); }
  void make_read_only(const std::string& path) override { files_.make_read_only(path); }
  std::optional<std::string> contents(const std::string& path) override {
    return files_.file(path);
  }
  std::vector<std::string> entries() override {
    std::vector<std::string> names;
    for (const std::string& name : files_.names()) {
      // The fake holds files of subdirectories under their whole path; a slash marks those, and
      // they are not entries of the top directory.
      if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
  }
  // The fake world uses no descriptors of the process, so there is nothing to compare.
  bool standard_streams_kept() override { return true; }

 private:
  FakeFileSystem files_;
};

// A plain function pointer instead of a ready-made world, because the parameter is shared between
// tests while each test needs an empty world of its own.
struct WorldKind {
  const char* name;
  std::unique_ptr<FileWorld> (*make)();
};

std::string read_all(InputFile& file) {
  std::string bytes;
  std::uint8_t buffer[64];
  for (;;) {
    ReadResult got = file.read(buffer);
    EXPECT_FALSE(got.error.failed()) << got.error.reason;
    if (got.error.failed() || got.count == 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(buffer), got.count);
  }
}

class FileSystemContract : public testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  FileSystem& files() { return world_->files(); }
  // The contents of `name` read through the seam, or nothing when it does not open.
  std::optional<std::string> read_through(const std::string& name) {
    Opened<InputFile> file = files().open_text(name);
    if (!file) return std::nullopt;
    std::string bytes = read_all(*file);
    EXPECT_FALSE(file->close().failed());
    return bytes;
  }
  // Writes `bytes` to a new output under `name` and commits it.
  bool write_output(const std::string& name, const std::string& bytes) {
    Opened<OutputFile> out = files().create_output(name);
    return out && !out->write(bytes).failed() && !out->flush().failed() && !out->commit().failed();
  }

  std::unique_ptr<FileWorld> world_;
};

// Both a missing name in a directory that exists and a missing directory count, and locate()
// answers with an empty string.
TEST_P(FileSystemContract, MissingFileDoesNotOpen) {
  EXPECT_EQ(files().open_text("NONE.TXT"), nullptr);
  EXPECT_EQ(files().open_records("NONE.DMS"), nullptr);
  EXPECT_EQ(files().open_text("NODIR\\NONE.TXT"), nullptr);
  EXPECT_EQ(files().locate("NONE.TXT"), "");
}

// The refusal must not depend on the spelling: another case, a backslash at the end and "." all
// lead to a directory as well.
TEST_P(FileSystemContract, DirectoryIsNeverAFile) {
  world_->make_directory("SUB");
  EXPECT_EQ(files().open_text("SUB"), nullptr);
  EXPECT_EQ(files().open_records("SUB"), nullptr);
  EXPECT_EQ(files().create_output("SUB"), nullptr);
  EXPECT_EQ(files().open_text("sub"), nullptr);
  EXPECT_EQ(files().open_text("SUB\\"), nullptr);
  EXPECT_EQ(files().create_output("SUB\\"), nullptr);
  EXPECT_EQ(files().create_output("."), nullptr);
}

TEST_P(FileSystemContract, NameIsFoundIgnoringCase) {
  world_->put("luvic.cfg", "settings");
  EXPECT_EQ(read_through("LUVIC.CFG"), "settings");
  // locate() gives the name as it stands on disk, not as it was asked for.
  EXPECT_EQ(files().locate("LUVIC.CFG"), "luvic.cfg");
  Opened<RecordFile> records = files().open_records("Luvic.Cfg");
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->size(), 8u);
}

// "dATA.TXT" matches none of the three exactly. In byte order capitals come before small letters,
// so DATA.TXT precedes Data.txt and data.txt. On the POSIX side the scratch directory has to tell
// case apart, or the three would be one file.
TEST_P(FileSystemContract, ExactSpellingWinsElseTheFirstInByteOrder) {
  world_->put("data.txt", "lower");
  world_->put("DATA.TXT", "upper");
  world_->put("Data.txt", "mixed");
  EXPECT_EQ(read_through("data.txt"), "lower");
  EXPECT_EQ(read_through("DATA.TXT"), "upper");
  EXPECT_EQ(read_through("Data.txt"), "mixed");
  EXPECT_EQ(read_through("dATA.TXT"), "upper");
}

// A slash works as well as a backslash, and the directory part is matched without regard to case
// just as the file name is.
TEST_P(FileSystemContract, BackslashSeparatesDirectories) {
  world_->make_directory("sub");
  world_->put("sub/f.txt", "inside");
  EXPECT_EQ(read_through("SUB\\F.TXT"), "inside");
  EXPECT_EQ(read_through("sub/f.txt"), "inside");
}

TEST_P(FileSystemContract, DotIsTheCurrentDirectory) {
  world_->put("F.TXT", "here");
  EXPECT_EQ(read_through(".\\F.TXT"), "here");
  EXPECT_EQ(read_through("./f.txt"), "here");
  // The leading dot must not become part of the new name, which the list of entries below would
  // show.
  ASSERT_TRUE(write_output(".\\OUT.TXT", "out"));
  EXPECT_EQ(world_->contents("OUT.TXT"), "out");
  EXPECT_EQ(world_->entries(), (std::vector<std::string>{"F.TXT", "OUT.TXT"}));
}

TEST_P(FileSystemContract, OnlyTheFirst79CharactersOfANameCount) {
  // Appended: + on a new string is a g++ 12 false positive at -O3 (-Warray-bounds).
  const std::string name = std::string(75, 'N').append(".TXT");
  world_->put(name, "long");
  EXPECT_EQ(read_through(name + "IGNORED"), "long");
}

TEST_P(FileSystemContract, ReadingAfterTheEndGivesNothingAndNoError) {
  world_->put("F.TXT", "abc");
  Opened<InputFile> file = files().open_text("F.TXT");
  ASSERT_NE(file, nullptr);
  std::uint8_t buffer[2];
  EXPECT_EQ(file->read(buffer).count, 2u);
  EXPECT_EQ(file->read(buffer).count, 1u);
  for (int i = 0; i < 2; ++i) {
    ReadResult got = file->read(buffer);
    EXPECT_EQ(got.count, 0u);
    EXPECT_FALSE(got.error.failed());
  }
}

TEST_P(FileSystemContract, SeekGoesBackToAnyByte) {
  world_->put("F.TXT", "ABCDEF");
  Opened<InputFile> file = files().open_text("F.TXT");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read_all(*file), "ABCDEF");
  ASSERT_FALSE(file->seek(2).failed());
  EXPECT_EQ(read_all(*file), "CDEF");
  ASSERT_FALSE(file->seek(0).failed());
  EXPECT_EQ(read_all(*file), "ABCDEF");
  ASSERT_FALSE(file->seek(10).failed());
  EXPECT_EQ(read_all(*file), "");
}

TEST_P(FileSystemContract, RecordFileReadsByOffset) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('a' + i % 26);
  world_->put("BASE.DMS", bytes);
  Opened<RecordFile> records = files().open_records("BASE.DMS");
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->size(), 300u);
  std::uint8_t buffer[128];
  ReadResult got = records->read_at(128, buffer);
  EXPECT_EQ(got.count, 128u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 128), bytes.substr(128, 128));
  got = records->read_at(256, buffer);
  EXPECT_EQ(got.count, 44u);
  EXPECT_FALSE(got.error.failed());
  got = records->read_at(300, buffer);
  EXPECT_EQ(got.count, 0u);
  EXPECT_FALSE(got.error.failed());
  EXPECT_FALSE(records->close().failed());
  EXPECT_EQ(world_->contents("BASE.DMS"), bytes);
}

// The message base belongs to the host: a copy it keeps read-only is still read.
TEST_P(FileSystemContract, RecordFileOpensWhenReadOnly) {
  world_->put("BASE.DMS", std::string(128, 'r'));
  world_->make_read_only("BASE.DMS");
  Opened<RecordFile> records = files().open_records("BASE.DMS");
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->size(), 128u);
}

TEST_P(FileSystemContract, NewOutputAppearsOnlyAtCommit) {
  Opened<OutputFile> out = files().create_output("NEW.TXT");
  ASSERT_NE(out, nullptr);
  ASSERT_FALSE(out->write("new").failed());
  ASSERT_FALSE(out->flush().failed());
  EXPECT_EQ(world_->contents("NEW.TXT"), std::nullopt);
  ASSERT_FALSE(out->commit().failed());
  EXPECT_EQ(world_->contents("NEW.TXT"), "new");
  EXPECT_EQ(world_->entries(), std::vector<std::string>{"NEW.TXT"});
}

TEST_P(FileSystemContract, CommitReplacesTheOldContentsWhole) {
  world_->put("OUT.TXT", "old and longer");
  Opened<OutputFile> out = files().create_output("OUT.TXT");
  ASSERT_NE(out, nullptr);
  ASSERT_FALSE(out->write("new").failed());
  ASSERT_FALSE(out->flush().failed());
  EXPECT_EQ(world_->contents("OUT.TXT"), "old and longer");
  ASSERT_FALSE(out->commit().failed());
  EXPECT_EQ(world_->contents("OUT.TXT"), "new");
}

TEST_P(FileSystemContract, OutputGivenUpLeavesTheOldContentsAndNothingElse) {
  world_->put("OUT.TXT", "old");
  {
    Opened<OutputFile> out = files().create_output("OUT.TXT");
    ASSERT_NE(out, nullptr);
    ASSERT_FALSE(out->write("new").failed());
    ASSERT_FALSE(out->flush().failed());
  }
  {
    Opened<OutputFile> out = files().create_output("OTHER.TXT");
    ASSERT_NE(out, nullptr);
    ASSERT_FALSE(out->write("never").failed());
  }
  EXPECT_EQ(world_->contents("OUT.TXT"), "old");
  EXPECT_EQ(world_->entries(), std::vector<std::string>{"OUT.TXT"});
}

// A commit with no bytes written still counts, and leaves an empty file where the old one stood.
TEST_P(FileSystemContract, EmptyOutputReplacesTheOldContents) {
  world_->put("OUT.TXT", "old");
  ASSERT_TRUE(write_output("OUT.TXT", ""));
  EXPECT_EQ(world_->contents("OUT.TXT"), "");
}

// Writing to OUT.TXT must replace out.txt; a second file that differs only in case would leave the
// old contents to be found later.
TEST_P(FileSystemContract, OutputKeepsTheSpellingOfAnExistingFile) {
  world_->put("out.txt", "old");
  ASSERT_TRUE(write_output("OUT.TXT", "new"));
  EXPECT_EQ(world_->contents("out.txt"), "new");
  EXPECT_EQ(world_->entries(), std::vector<std::string>{"out.txt"});
}

TEST_P(FileSystemContract, ReadOnlyOutputIsRefused) {
  world_->put("OUT.TXT", "old");
  world_->make_read_only("OUT.TXT");
  // The refusal comes at creation, before anything is written, so the caller learns of it early.
  EXPECT_EQ(files().create_output("OUT.TXT"), nullptr);
  EXPECT_EQ(world_->contents("OUT.TXT"), "old");
}

TEST_P(FileSystemContract, OutputInAMissingDirectoryIsRefused) {
  EXPECT_EQ(files().create_output("NODIR\\OUT.TXT"), nullptr);
  // The missing directory is not made along the way.
  EXPECT_EQ(world_->entries(), std::vector<std::string>{});
}

TEST_P(FileSystemContract, OutputGoesIntoADirectoryFoundIgnoringCase) {
  world_->make_directory("sub");
  ASSERT_TRUE(write_output("SUB\\OUT.TXT", "inside"));
  // The directory keeps the spelling it has on disk, and only the new file's name is in capitals.
  EXPECT_EQ(world_->contents("sub/OUT.TXT"), "inside");
  EXPECT_EQ(world_->entries(), std::vector<std::string>{"sub"});
}

TEST_P(FileSystemContract, EmptyNameIsStandardInputLeftOpen) {
  Opened<InputFile> input = files().open_text("");
  ASSERT_NE(input, nullptr);
  // Neither closing the input nor destroying it may close the process's own descriptor, or the
  // second open and whatever reads standard input later would fail.
  EXPECT_FALSE(input->close().failed());
  input.file.reset();
  EXPECT_NE(files().open_text(""), nullptr);
  EXPECT_EQ(files().locate(""), "");
  EXPECT_TRUE(world_->standard_streams_kept());
}

// A null result alone does not tell the cases apart. The kind separates a missing name or
// directory, a directory in the file's place and a read-only file, and the text for the reader
// must not be empty.
TEST_P(FileSystemContract, FailuresKeepTheirReason) {
  world_->make_directory("SUB");
  world_->put("OUT.TXT", "old");
  world_->make_read_only("OUT.TXT");
  const Opened<InputFile> missing = files().open_text("NONE.TXT");
  EXPECT_EQ(missing.error.kind, FileErrorKind::not_found);
  EXPECT_FALSE(missing.error.reason.empty());
  EXPECT_EQ(files().open_records("NODIR\\NONE.DMS").error.kind, FileErrorKind::not_found);
  EXPECT_EQ(files().open_text("SUB").error.kind, FileErrorKind::is_directory);
  EXPECT_EQ(files().create_output("SUB").error.kind, FileErrorKind::is_directory);
  EXPECT_EQ(files().create_output("OUT.TXT").error.kind, FileErrorKind::read_only);
  EXPECT_EQ(files().create_output("NODIR\\OUT.TXT").error.kind, FileErrorKind::not_found);
}

// A directory spelt as a file is named does not hide the file: only what can serve as a file
// counts for a file's name.
TEST_P(FileSystemContract, DirectoryOfTheSameNameHidesNoFile) {
  // The exact spelling belongs to the directory, so the search must go on to the file whose name
  // differs in case. The POSIX world needs a file system that tells case apart for both names to
  // exist.
  world_->make_directory("LUVIC.CFG");
  world_->put("luvic.cfg", "settings");
  EXPECT_EQ(read_through("LUVIC.CFG"), "settings");
  EXPECT_EQ(files().locate("LUVIC.CFG"), "luvic.cfg");
}

TEST_P(FileSystemContract, NewOutputIsMadeUpperCased) {
  // Applies only when no file of that name is found; an existing file keeps its own spelling.
  ASSERT_TRUE(write_output("news.txt", "new"));
  EXPECT_EQ(world_->entries(), std::vector<std::string>{"NEWS.TXT"});
}

TEST_P(FileSystemContract, DirectorySpeltAsTypedWinsOverAnother) {
  world_->make_directory("SUB");
  world_->make_directory("sub");
  // The two parts of the path follow different rules: the directory is taken as typed because it
  // exists so, while the new file's name is put in capitals.
  ASSERT_TRUE(write_output("sub\\out.txt", "inside"));
  EXPECT_EQ(world_->contents("sub/OUT.TXT"), "inside");
  EXPECT_EQ(world_->contents("SUB/OUT.TXT"), std::nullopt);
}

// A plan must agree with what create_output() would do, yet touch nothing. New and existing files
// are replaced, a read-only file or a missing directory is refused, and the empty name is written
// to directly because standard output cannot be swapped for another file.
TEST_P(FileSystemContract, PlanSaysHowTheOutputIsPutInPlace) {
  world_->put("OLD.TXT", "old");
  world_->put("RO.TXT", "old");
  world_->make_read_only("RO.TXT");
  EXPECT_EQ(files().plan_output("NEW.TXT").way, OutputWay::replace);
  EXPECT_EQ(files().plan_output("OLD.TXT").way, OutputWay::replace);
  EXPECT_EQ(files().plan_output("RO.TXT").way, OutputWay::refuse);
  EXPECT_EQ(files().plan_output("RO.TXT").error.kind, FileErrorKind::read_only);
  EXPECT_EQ(files().plan_output("NODIR\\NEW.TXT").way, OutputWay::refuse);
  EXPECT_EQ(files().plan_output("").way, OutputWay::direct);
  // NEW.TXT was planned but must not appear, not even as an empty file.
  EXPECT_EQ(world_->entries(), (std::vector<std::string>{"OLD.TXT", "RO.TXT"}));
}

TEST_P(FileSystemContract, IdentityTellsTheSameFileFromAnother) {
  world_->put("ONE.TXT", "1");
  world_->put("TWO.TXT", "2");
  // The three files stay open while they are compared. The second is opened in small letters, so
  // the match must come from the file itself and not from the name asked for.
  Opened<InputFile> one = files().open_text("ONE.TXT");
  Opened<InputFile> again = files().open_text("one.txt");
  Opened<InputFile> two = files().open_text("TWO.TXT");
  ASSERT_TRUE(one && again && two);
  EXPECT_TRUE(one->identity().known);
  EXPECT_EQ(one->identity(), again->identity());
  EXPECT_NE(one->identity(), two->identity());
}

TEST_P(FileSystemContract, EmptyNameIsStandardOutputLeftOpen) {
  Opened<OutputFile> out = files().create_output("");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(out->flush().failed());
  EXPECT_FALSE(out->commit().failed());
  out.file.reset();
  EXPECT_TRUE(world_->standard_streams_kept());
  EXPECT_EQ(world_->entries(), std::vector<std::string>{});
}

// The two lambdas capture nothing, which lets them turn into the function pointers of WorldKind. A
// further implementation of the seam joins the whole contract with one more entry here.
INSTANTIATE_TEST_SUITE_P(
    Worlds, FileSystemContract,
    testing::Values(WorldKind{"Posix", [] { return std::unique_ptr<FileWorld>(new PosixWorld); }},
                    WorldKind{"Fake", [] { return std::unique_ptr<FileWorld>(new FakeWorld); }}),
    test_support::CaseName());

}  // namespace
}  // namespace luvic
