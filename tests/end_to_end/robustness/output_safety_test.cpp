// The output as an ordinary user meets it: closed, shared and sticky directories, links, files of
// other users, hard links. Each case compares every entry of the directory before and after the
// run (bytes, owner, group, mode, link count, extended attributes, link target): only the files
// the case names may change, and only in their bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "end_to_end/luvic_run.hpp"
#include "end_to_end/program_texts.hpp"
#include "support/output_stage.hpp"

namespace luvic::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemplate = "Count $A\r\nMail $P\r\n";
constexpr std::string_view kExpanded = "Count 8\r\nMail DK1AB  PA3XYZ OE1KLM\r\n";
constexpr std::string_view kPrevious = "the previous run's text, longer than the new one\r\n";
const std::string kIoErrorLines = std::string(kIoError) + "\n\n";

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
  std::string kind;  // "file", "dir", "link", "other"
  std::string bytes;  // a file's contents, a link's target
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;

  friend bool operator==(const Entry&, const Entry&) = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  os << e.kind << " uid " << e.uid << " gid " << e.gid << " mode " << std::oct << e.mode
     << std::dec << " links " << e.links << " attributes " << e.attributes.size() << " \""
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
  RunDirectory dir = RunDirectory::with_examples();
  LuvicOptions options;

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
};

struct SafetyCase {
  const char* name;
  Needs needs;
  std::function<void(Scene&)> prepare;
  std::vector<std::string> arguments;
  bool as_root;                               // luvic runs as root rather than as the runner
  std::map<std::string, std::string> written;  // the entries that change, with their new bytes
  bool io_error;                              // the run shows the I/O error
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
     false},
    {"TemplateAsOutputByAnotherCase",
     Needs::nothing,
     [](Scene& s) { chmod(s.dir.path().c_str(), 0555); },
     {"-o:luvic.txt"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     false},
    {"TemplateAsOutputByAHardLink",
     Needs::nothing,
     [](Scene& s) {
       s.hard_link("LUVIC.TXT", "HARD.TXT");
       chmod(s.dir.path().c_str(), 0555);
     },
     {"-O:HARD.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}, {"HARD.TXT", std::string(kExpanded)}},
     false},
    {"TemplateAsOutputByASymbolicLink",
     Needs::nothing,
     [](Scene& s) {
       s.symlink("LUVIC.TXT", "SOFT.TXT");
       chmod(s.dir.path().c_str(), 0555);
     },
     {"-O:SOFT.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     false},
    {"TemplateAsOutputInAnOpenDirectory",
     Needs::nothing,
     [](Scene&) {},
     {"-O:LUVIC.TXT"},
     false,
     {{"LUVIC.TXT", std::string(kExpanded)}},
     false},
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
     true},
    {"ClosedDirectoryAndAReadOnlyOutput",
     Needs::nothing,
     [](Scene& s) {
       chmod((s.dir / "TSTLUVIC.TXT").c_str(), 0444);
       chmod(s.dir.path().c_str(), 0555);
     },
     {},
     false,
     {},
     true},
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
     false},
    {"HardLinkedOutputKeepsItsLinks",
     Needs::nothing,
     [](Scene& s) { s.hard_link("TSTLUVIC.TXT", "KEPT.TXT"); },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}, {"KEPT.TXT", std::string(kExpanded)}},
     false},
    {"PrivateOutputStaysPrivate",
     Needs::nothing,
     [](Scene& s) { chmod((s.dir / "TSTLUVIC.TXT").c_str(), 0600); },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     false},
    {"ExtendedAttributesAreKept",
     Needs::nothing,
     [](Scene& s) {
       setxattr((s.dir / "TSTLUVIC.TXT").c_str(), "user.origin", "host", 4, 0);
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     false},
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
     false},
    {"SpellingAsTypedWins",
     Needs::nothing,
     [](Scene& s) {
       s.write("out.txt", kPrevious);
       s.write("OUT.TXT", kPrevious);
     },
     {"-o:out.txt"},
     false,
     {{"out.txt", std::string(kExpanded)}},
     false},
    {"DirectoryNamedLikeTheConfigurationHidesNothing",
     Needs::nothing,
     [](Scene& s) {
       fs::rename(s.dir / "LUVIC.CFG", s.dir / "luvic.cfg");
       s.directory("LUVIC.CFG");
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     false},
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
     false},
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
     false},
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
     false},
    // In a shared sticky directory, a new file may not replace another user's.
    {"AnotherUsersFileInAStickyDirectory",
     Needs::root,
     [](Scene& s) {
       const fs::path out = s.dir / "TSTLUVIC.TXT";
       give(out, kOther);
       chmod(out.c_str(), 0666);
       give(s.dir.path(), 0);
       chmod(s.dir.path().c_str(), 01777);
     },
     {},
     false,
     {{"TSTLUVIC.TXT", std::string(kExpanded)}},
     false},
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
     true},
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
     true},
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
  Scene s;
  s.dir.write("LUVIC.TXT", kTemplate);
  s.dir.write("TSTLUVIC.TXT", kPrevious);
  chmod(s.dir.path().c_str(), 0755);
  if (is_root()) give_all(s, kRunner);
  c.prepare(s);
  if (HasFatalFailure()) return;
  const Snapshot before = snapshot(s.dir.path());

  s.options.arguments = c.arguments;
  if (is_root() && !c.as_root) s.options.user = kRunner;
  if (!is_root() && c.as_root) GTEST_SKIP() << "runs luvic as root";
  ProcessResult run = run_luvic(s.dir, s.options);
  const Snapshot after = snapshot(s.dir.path());

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, c.io_error ? kIoErrorLines : "");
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

INSTANTIATE_TEST_SUITE_P(Cases, OutputSafety, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace luvic::e2e
