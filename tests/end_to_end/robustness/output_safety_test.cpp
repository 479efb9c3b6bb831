// The output as an ordinary user meets it: closed, shared and sticky directories, links, files of
// other users, hard links. Each case compares every entry of the directory before and after the
// run (bytes, owner, group, mode, link count, extended attributes, link target): only the files
// the case names may change, and only in their bytes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/program_texts.hpp"
#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;

// Users of no account: as root the tests run luvic as the first and plant what the second owns.
constexpr uid_t kRunner = 64010;
constexpr uid_t kOther = 64011;

bool is_root() { return geteuid() == 0; }

bool links_protected() {
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return setting >> value && value > 0;
}
// Who runs luvic: an ordinary user, never root (root is a case of its own).
uid_t runner_uid() { return is_root() ? kRunner : geteuid(); }

struct Entry {
  std::string kind;   // "file", "dir", "link", "other"
  std::string bytes;  // a file's contents, a link's target
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;

  friend bool operator==(const Entry&, const Entry&) = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  os << e.kind << " uid " << e.uid << " gid " << e.gid << " mode " << std::oct << e.mode << std::dec
     << " links " << e.links << " attributes " << e.attributes.size() << " \""
     << e.bytes.substr(0, 60) << "\"";
  return os;
}

std::map<std::string, std::string> attributes_of(const fs::path& path) {
  std::map<std::string, std::string> found;
  char names[4096];
  ssize_t size = llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size;) {
    const std::string name(names + at);
    char value[4096];
    ssize_t length = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    found[name] = length < 0 ? "?" : std::string(value, static_cast<std::size_t>(length));
    at += static_cast<ssize_t>(name.size()) + 1;
  }
  return found;
}

using Snapshot = std::map<std::string, Entry>;

// Every entry below `top`, by its path from there; the run's directory itself as ".".
Snapshot snapshot(const fs::path& top) {
  Snapshot entries;
  auto add = [&](const fs::path& path, const std::string& name) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    Entry e;
    e.uid = st.st_uid;
    e.gid = st.st_gid;
    e.mode = st.st_mode & 07777;
    e.links = S_ISDIR(st.st_mode) ? 0 : st.st_nlink;  // a directory's count follows its entries
    e.attributes = attributes_of(path);
    if (S_ISREG(st.st_mode)) {
      e.kind = "file";
      std::ifstream in(path, std::ios::binary);
      e.bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = "link";
      e.bytes = fs::read_symlink(path).string();
    } else {
      e.kind = S_ISDIR(st.st_mode) ? "dir" : "other";
    }
    entries[name] = e;
  };
  add(top, ".");
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    add(it->path(), it->path().lexically_relative(top).string());
  }
  return entries;
}

void give(const fs::path& path, uid_t user) {
  ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

// What a case sets up: its directory holds the examples, the template and an old output, all
// the runner's; `prepare` changes that. What it makes is the runner's too, unless given away.
struct Scene {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  ProcessOptions options;

  fs::path mine(const std::string& name) const {
    if (is_root()) give(dir / name, kRunner);
    return dir / name;
  }
  fs::path write(const std::string& name, std::string_view bytes) const {
    dir.write(name, bytes);
    return mine(name);
  }
  fs::path symlink(const fs::path& target, const std::string& name) const {
    fs::create_symlink(target, dir / name);
    return mine(name);
  }
  fs::path hard_link(const std::string& existing, const std::string& name) const {
    fs::create_hard_link(dir / existing, dir / name);
    return dir / name;
  }
  fs::path directory(const std::string& name) const {
    fs::create_directory(dir / name);
    return mine(name);
  }
};

enum class Needs {
  nothing,
  root,             // to give files to other users, or to run luvic as root
  protected_links,  // root, and the system's protection of links in sticky directories
  protected_files,  // root, and the system's protection of files planted in sticky directories
};

bool files_protected() {
  std::ifstream setting("/proc/sys/fs/protected_regular");
  int value = 0;
  return setting >> value && value > 0;
}

struct SafetyCase {
  const char* name;
  Needs needs;
  std::function<void(Scene&)> prepare;
  std::vector<std::string> arguments;
  bool as_root;                                // luvic runs as root rather than as the runner
  std::map<std::string, std::string> written;  // the entries that change, with their new bytes
  const char* refused;     // the I/O error's reason, or nullptr when the run writes the output
  const char* check_says;  // what --check says of the output, before the run
  const char* about = "TSTLUVIC.TXT";  // the file the I/O error's reason line names
};

void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

// Hands the whole directory to the runner, as if the runner had made it.
void give_all(const Scene& s, uid_t user) {
  give(s.dir.path(), user);
  for (const auto& entry : fs::recursive_directory_iterator(s.dir.path())) give(entry.path(), user);
}

const std::string kLongName = std::string(250, 'L');

const SafetyCase kCases[] = {
    // The template is the output, and the directory takes no new file: it is read whole before
    // it is overwritten, whichever name leads to it.
    {"TemplateAsOutputInAClosedDirectory",
     Needs::nothing,
     [](Scene& s) { chmod(s.dir.path().c_str(), 0555); },
     {"-O:LUVIC.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since its directory takes no new file (Permission denied)"},
    {"TemplateAsOutputByAnotherCase",
     Needs::nothing,
     [](Scene& s) { chmod(s.dir.path().c_str(), 0555); },
     {"-o:luvic.txt"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since its directory takes no new file (Permission denied)"},
    {"TemplateAsOutputByAHardLink",
     Needs::nothing,
     [](Scene& s) {
       s.hard_link("LUVIC.TXT", "HARD.TXT");
       chmod(s.dir.path().c_str(), 0555);
     },
     {"-O:HARD.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}, {"HARD.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since it has 2 hard links"},
    {"TemplateAsOutputByASymbolicLink",
     Needs::nothing,
     [](Scene& s) {
       s.symlink("LUVIC.TXT", "SOFT.TXT");
       chmod(s.dir.path().c_str(), 0555);
     },
     {"-O:SOFT.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since its directory takes no new file (Permission denied)"},
    {"TemplateAsOutputInAnOpenDirectory",
     Needs::nothing,
     [](Scene&) {},
     {"-O:LUVIC.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    // A directory that takes no new file, and no old file to write in place: nothing is made.
    {"ClosedDirectoryWithoutAnOldOutput",
     Needs::nothing,
     [](Scene& s) {
       s.dir.remove("TSTLUVIC.TXT");
       chmod(s.dir.path().c_str(), 0555);
     },
     {},
     false,
     {},
     "Permission denied",
     "cannot be written (Permission denied)"},
    {"ClosedDirectoryAndAReadOnlyOutput",
     Needs::nothing,
     [](Scene& s) {
       chmod((s.dir / "TSTLUVIC.TXT").c_str(), 0444);
       chmod(s.dir.path().c_str(), 0555);
     },
     {},
     false,
     {},
     "The file is read-only",
     "cannot be written (The file is read-only)"},
    // The temporary name never grows with the output's: a link to a long name is replaced.
    {"LinkToALongName",
     Needs::nothing,
     [](Scene& s) {
       s.write(kLongName, kPrevious);
       s.dir.remove("TSTLUVIC.TXT");
       s.symlink(kLongName, "TSTLUVIC.TXT");
     },
     {},
     false,
     {{kLongName, std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    {"HardLinkedOutputKeepsItsLinks",
     Needs::nothing,
     [](Scene& s) { s.hard_link("TSTLUVIC.TXT", "KEPT.TXT"); },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}, {"KEPT.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since it has 2 hard links"},
    {"PrivateOutputStaysPrivate",
     Needs::nothing,
     [](Scene& s) { chmod((s.dir / "TSTLUVIC.TXT").c_str(), 0600); },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    {"ExtendedAttributesAreKept",
     Needs::nothing,
     [](Scene& s) { setxattr((s.dir / "TSTLUVIC.TXT").c_str(), "user.origin", "host", 4, 0); },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    // Names: a blank is part of a name; the spelling typed wins over others.
    {"NameWithABlank",
     Needs::nothing,
     [](Scene& s) {
       s.write("MY FILE.TXT", kPrevious);
       s.write("MY TPL.TXT", "Tpl $A\r\n");
     },
     {"-I:my tpl.txt -O:my file.txt"},
     false,
     {{"MY FILE.TXT", "Tpl 8\r\n"}},
     nullptr,
     "MY FILE.TXT: replaced whole"},
    {"SpellingAsTypedWins",
     Needs::nothing,
     [](Scene& s) {
       s.write("out.txt", kPrevious);
       s.write("OUT.TXT", kPrevious);
     },
     {"-o:out.txt"},
     false,
     {{"out.txt", std::string(kExpanded)}},
     nullptr,
     "(found as out.txt): replaced whole"},
    {"DirectoryNamedLikeTheConfigurationHidesNothing",
     Needs::nothing,
     [](Scene& s) {
       fs::rename(s.dir / "LUVIC.CFG", s.dir / "luvic.cfg");
       s.directory("LUVIC.CFG");
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    // Another user's directory of the same name, planted beside the runner's.
    {"TypedDirectoryWinsOverAPlantedOne",
     Needs::root,
     [](Scene& s) {
       s.directory("sub");
       chmod(s.directory("SUB").c_str(), 0777);
       give(s.dir / "SUB", kOther);
     },
     {"-o:sub/report.txt"},
     false,
     {{"sub/REPORT.TXT", std::string(kExpanded)}},
     nullptr,
     "(found as sub/REPORT.TXT): made as a new file"},
    // Root replaces a file of the runner's: owner, group, mode and attributes stay.
    {"RootKeepsTheOwnerGroupModeAndAttributes",
     Needs::root,
     [](Scene& s) {
       const fs::path out = s.dir / "TSTLUVIC.TXT";
       ASSERT_EQ(chown(out.c_str(), kRunner, kOther), 0);
       chmod(out.c_str(), 0640);
       setxattr(out.c_str(), "user.origin", "host", 4, 0);
       setxattr(out.c_str(), "trusted.kept", "yes", 3, 0);
     },
     {},
     true,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "replaced whole"},
    // A file of another user that the runner may write: a new file could not keep its owner, so
    // it is written in place.
    {"AnotherUsersFileIsWrittenInPlace",
     Needs::root,
     [](Scene& s) {
       const fs::path out = s.dir / "TSTLUVIC.TXT";
       give(out, kOther);
       chmod(out.c_str(), 0666);
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since a new file could not keep its owner and group"},
    // In a sticky directory, a new file may not replace another user's.
    {"AnotherUsersFileInAStickyDirectory",
     Needs::root,
     [](Scene& s) {
       const fs::path out = s.dir / "TSTLUVIC.TXT";
       give(out, kOther);
       chmod(out.c_str(), 0666);
       give(s.dir.path(), 0);
       chmod(s.dir.path().c_str(), 01755);
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     nullptr,
     "written in place, since a new file could not keep its owner and group"},
    // Another user's link in a sticky world-writable directory to the runner's private file:
    // the system will not follow it for the runner, and neither does the run.
    {"PlantedLinkInAStickyDirectory",
     Needs::protected_links,
     [](Scene& s) {
       s.directory("private");
       chmod(s.write("private/SECRET.TXT", kPrevious).c_str(), 0600);
       s.dir.remove("TSTLUVIC.TXT");
       give(s.symlink(s.dir / "private/SECRET.TXT", "TSTLUVIC.TXT"), kOther);
       give(s.dir.path(), 0);
       chmod(s.dir.path().c_str(), 01777);
     },
     {},
     false,
     {},
     "Permission denied",
     "cannot be written (Permission denied)"},
    // Another user's file planted in a shared sticky directory: the system refuses this user to
    // write it as it refuses "> file" (fs.protected_regular), and so does the run.
    {"PlantedFileInASharedStickyDirectory",
     Needs::protected_files,
     [](Scene& s) {
       const fs::path out = s.dir / "TSTLUVIC.TXT";
       give(out, kOther);
       chmod(out.c_str(), 0666);
       give(s.dir.path(), 0);
       chmod(s.dir.path().c_str(), 01777);
     },
     {},
     false,
     {},
     "Permission denied",
     "cannot be written (Permission denied)"},
    // A link to a link to a file yet to be made: the file the last link names is made.
    {"ChainOfLinksToAFileYetToBeMade",
     Needs::nothing,
     [](Scene& s) {
       s.dir.remove("TSTLUVIC.TXT");
       s.symlink("NEXT.TXT", "TSTLUVIC.TXT");
       s.symlink("MADE.TXT", "NEXT.TXT");
     },
     {},
     false,
     {{"MADE.TXT", std::string(kExpanded)}},
     nullptr,
     "made as a new file"},
    // A link to a file yet to be made, under a umask that leaves no write bit: a new output like
    // any other, linked in whole under the name the link names (no empty file made first).
    {"DanglingLinkUnderAStrictUmaskIsANewOutput",
     Needs::nothing,
     [](Scene& s) {
       s.dir.remove("TSTLUVIC.TXT");
       s.symlink("MADE.TXT", "TSTLUVIC.TXT");
       s.options.in_child = [] { umask(0277); };
     },
     {},
     false,
     {{"MADE.TXT", std::string(kExpanded)}},
     nullptr,
     "made as a new file"},
    // A directory holds the output's name, in any case: nothing is made beside it.
    {"DirectoryHoldsTheOutputsName",
     Needs::nothing,
     [](Scene& s) {
       s.dir.remove("TSTLUVIC.TXT");
       s.directory("tstluvic.txt");
     },
     {},
     false,
     {},
     "Is a directory",
     "cannot be written (Is a directory)",
     "tstluvic.txt"},
    {"PlantedLinkInAStickyDirectoryForRoot",
     Needs::protected_links,
     [](Scene& s) {
       s.dir.write("ROOTS.TXT", kPrevious);
       s.dir.remove("TSTLUVIC.TXT");
       give(s.symlink(s.dir / "ROOTS.TXT", "TSTLUVIC.TXT"), kOther);
       give(s.dir.path(), 0);
       chmod(s.dir.path().c_str(), 01777);
     },
     {},
     true,
     {},
     "Permission denied",
     "cannot be written (Permission denied)"},
};

class OutputSafety : public testing::TestWithParam<SafetyCase> {};

TEST_P(OutputSafety, OnlyTheNamedFilesChangeAndOnlyInTheirBytes) {
  const SafetyCase& c = GetParam();
  if (c.needs != Needs::nothing && !is_root()) {
    GTEST_SKIP() << "needs root, to give files to other users";
  }
  if (c.needs == Needs::protected_links && !links_protected()) {
    GTEST_SKIP() << "fs.protected_symlinks is off here (scripts/test turns it on as root)";
  }
  if (c.needs == Needs::protected_files && !files_protected()) {
    GTEST_SKIP() << "fs.protected_regular is off here (scripts/test turns it on as root)";
  }
  Scene s;
  s.dir.write("LUVIC.TXT", kTemplate);
  s.dir.write("TSTLUVIC.TXT", kPrevious);
  chmod(s.dir.path().c_str(), 0755);
  if (is_root()) give_all(s, kRunner);
  c.prepare(s);
  if (HasFatalFailure()) return;
  const Snapshot before = snapshot(s.dir.path());

  if (is_root() && !c.as_root) s.options.user = kRunner;
  if (!is_root() && c.as_root) GTEST_SKIP() << "runs luvic as root";
  // The check makes the run's decision, and changes nothing.
  s.options.arguments = {"--check"};
  s.options.arguments.insert(s.options.arguments.end(), c.arguments.begin(), c.arguments.end());
  ProcessResult check = run_luvic(s.dir, s.options);
  const std::size_t output_line = check.out.find("\noutput ");
  ASSERT_NE(output_line, std::string::npos) << check.out;
  // The output's line and the one below it, which says why a refused output is refused.
  const std::size_t second_line = check.out.find('\n', output_line + 1);
  const std::string said =
      check.out.substr(output_line + 1, check.out.find('\n', second_line + 1) - output_line - 1);
  EXPECT_NE(said.find(c.check_says), std::string::npos) << said;
  if (std::string_view(c.check_says).starts_with("written in place")) {
    // The one way that is not atomic says so.
    EXPECT_NE(check.out.find("written in place: a power cut meanwhile can leave a mixed file"),
              std::string::npos)
        << check.out;
  }
  EXPECT_EQ(snapshot(s.dir.path()), before) << "the check changed something";

  s.options.arguments = c.arguments;
  ProcessResult run = run_luvic(s.dir, s.options);
  const Snapshot after = snapshot(s.dir.path());

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, c.refused ? io_error(s.dir, c.about, c.refused) : "");
  for (const auto& [name, entry] : before) {
    auto found = after.find(name);
    if (found == after.end()) {
      ADD_FAILURE() << name << " is gone";
      continue;
    }
    Entry expected = entry;
    if (auto it = c.written.find(name); it != c.written.end()) expected.bytes = it->second;
    EXPECT_EQ(found->second, expected) << name;
  }
  for (const auto& [name, entry] : after) {
    if (before.count(name)) continue;
    auto it = c.written.find(name);
    if (it == c.written.end()) {
      ADD_FAILURE() << name << " was left behind";
    } else {
      EXPECT_EQ(entry.bytes, it->second) << name;
      EXPECT_EQ(entry.uid, c.as_root ? 0 : runner_uid()) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSafety, testing::ValuesIn(kCases), test_support::CaseName());

// A directory the runner may not add to, holding the runner's output: written in place, the new
// text made first in a directory of the runner's (TMPDIR).
struct ClosedScene : Scene {
  ClosedScene() {
    write("LUVIC.TXT", kTemplate);
    write("TSTLUVIC.TXT", kPrevious);
    chmod(directory("stage").c_str(), 0700);
    if (is_root()) give_all(*this, kRunner);
    options.environment["TMPDIR"] = (dir / "stage").string();
    if (is_root()) options.user = kRunner;
  }
  void close() const { chmod(dir.path().c_str(), 0555); }
};

TEST(InPlace, InterruptedRunLeavesTheOldText) {
  ClosedScene s;
  s.close();
  bool began = false;
  s.options.arguments = {"-i:"};
  s.options.input_held_open = true;
  s.options.while_running = [&](pid_t pid) {
    began = test_support::wait_for_output_stage(pid, s.dir / "stage");
    kill(pid, SIGINT);
  };
  ProcessResult run = run_luvic(s.dir, s.options);
  EXPECT_TRUE(began);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(s.dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(fs::directory_iterator(s.dir / "stage"), fs::directory_iterator());
}

// The new text is longer than the size limit lets the old file grow: the old text stays, at its
// old length.
TEST(InPlace, FileThatCannotGrowKeepsTheOldText) {
  ClosedScene s;
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "A line of the template that is long enough, $A\r\n";
  s.write("LUVIC.TXT", big);
  s.close();
  s.options.file_size_limit = 16384;
  ProcessResult run = run_luvic(s.dir, s.options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(s.dir, "TSTLUVIC.TXT", "File too large"));
  EXPECT_EQ(s.dir.read("TSTLUVIC.TXT"), kPrevious);
}

// Runs at once, each with a template of its own, all writing the one file in place: at the end
// it holds one run's text whole, never lines of several.
TEST(InPlace, ConcurrentRunsLeaveOneRunsTextWhole) {
  ClosedScene s;
  constexpr int kRuns = 50;
  std::vector<std::string> texts;
  for (int i = 0; i < kRuns; ++i) {
    std::string text;
    // Larger than one write, so that writers not kept apart would mix their blocks.
    for (int line = 0; line <= 100000 + i; ++line) text += "run " + std::to_string(i) + "\r\n";
    texts.push_back(text);
    s.write("T" + std::to_string(i) + ".TXT", text);
  }
  s.close();
  std::vector<std::thread> threads;
  std::vector<ProcessResult> runs(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      ProcessOptions options = s.options;
      options.arguments = {"-i:T" + std::to_string(i) + ".TXT"};
      runs[static_cast<std::size_t>(i)] = run_luvic(s.dir, options);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const ProcessResult& run : runs) {
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
  }
  const std::string written = s.dir.read("TSTLUVIC.TXT");
  EXPECT_NE(std::find(texts.begin(), texts.end(), written), texts.end())
      << "no single run's text (" << written.size() << " bytes)";
}

// A small file system of its own, mounted for the test: only root may mount.
class SmallFileSystem : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_root()) GTEST_SKIP() << "only root can mount a small file system";
    mount_point_ = s_.directory("small");
  }
  void TearDown() override {
    if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
  }
  void mount_small(const std::string& options) {
    ASSERT_EQ(mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()), 0)
        << std::strerror(errno);
    mounted_ = true;
    chmod(mount_point_.c_str(), 0777);
  }
  // The old output in the small file system, and the run's other files beside it.
  void prepare(std::string_view template_text) {
    s_.write("LUVIC.TXT", template_text);
    s_.write("small/OUT.TXT", kPrevious);
    if (is_root()) give_all(s_, kRunner);
    s_.options.arguments = {"-O:SMALL/OUT.TXT"};
    s_.options.user = kRunner;
  }
  void fill_inodes() {
    for (int i = 0;; ++i) {
      std::ofstream file(mount_point_ / ("F" + std::to_string(i)));
      if (!file) break;
    }
  }

  Scene s_;
  fs::path mount_point_;
  bool mounted_ = false;
};

TEST_F(SmallFileSystem, NoInodeLeftIsTheIoErrorAndTheOldTextStays) {
  mount_small("size=1m,nr_inodes=64");
  prepare(kTemplate);
  fill_inodes();
  ProcessResult run = run_luvic(s_.dir, s_.options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(s_.dir, "small/OUT.TXT", "No space left on device"));
  EXPECT_EQ(s_.dir.read("small/OUT.TXT"), kPrevious);
}

TEST_F(SmallFileSystem, FullPartWayIsTheIoErrorAndTheOldTextStays) {
  mount_small("size=64k");
  std::string big;
  for (int i = 0; i < 4000; ++i) big += "A line of the template that is long enough, $A\r\n";
  prepare(big);
  ProcessResult run = run_luvic(s_.dir, s_.options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(s_.dir, "small/OUT.TXT", "No space left on device"));
  EXPECT_EQ(s_.dir.read("small/OUT.TXT"), kPrevious);
  EXPECT_EQ(test_support::stray_entries(mount_point_), std::vector<std::string>{});
}

TEST_F(SmallFileSystem, FullPartWayInPlaceKeepsTheOldText) {
  mount_small("size=64k");
  std::string big;
  for (int i = 0; i < 4000; ++i) big += "A line of the template that is long enough, $A\r\n";
  prepare(big);
  s_.directory("stage");
  s_.options.environment["TMPDIR"] = (s_.dir / "stage").string();
  chmod(mount_point_.c_str(), 0555);
  ProcessResult run = run_luvic(s_.dir, s_.options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(s_.dir, "small/OUT.TXT", "No space left on device"));
  EXPECT_EQ(s_.dir.read("small/OUT.TXT"), kPrevious);
}

// A $TMPDIR too small for the old text that an output written in place keeps there is passed
// over for /tmp before the old file is touched, as a missing one is.
TEST_F(SmallFileSystem, TemporaryDirectoryTooSmallForTheOldTextFallsBackToTmp) {
  mount_small("size=64k");
  std::string big;
  for (int i = 0; i < 4000; ++i) big += "An old line, long enough to fill the small directory.\r\n";
  s_.write("LUVIC.TXT", kTemplate);
  s_.write("OUT.TXT", big);
  s_.hard_link("OUT.TXT", "KEPT.TXT");  // written in place
  if (is_root()) give_all(s_, kRunner);
  s_.options.arguments = {"-O:OUT.TXT"};
  s_.options.user = kRunner;
  s_.options.environment["TMPDIR"] = mount_point_.string();
  ProcessResult run = run_luvic(s_.dir, s_.options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(s_.dir.read("KEPT.TXT"), kExpanded);
}

}  // namespace
}  // namespace luvic::e2e
