// Another local user against a run. While the run waits in the middle of its template, a second
// unprivileged account opens every new file as it appears, plants names, swaps a directory of the
// output's path for a link, and names the runner's own files like stages: in a shared sticky
// directory, a setgid directory of a group both are in, and a directory of the runner's. Whatever
// it does, the output holds the old text or the new one whole and never that user's bytes, no
// byte of a private output reaches that user, the run removes or writes none of that user's files
// and none of the runner's but its own, and it ends with status 0 and its reason.
//
// Run as root only (to be two other users); scripts/test runs it as a tier of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "end_to_end/output_fixture.hpp"
#include "support/another_account.hpp"
#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Account;
using test_support::AccountProcess;

// Ids of no account: the runner, the other user, and a group both are in.
constexpr gid_t kSharedGroup = 65532;
const Account kRunner{65534, 65534, {kSharedGroup}};
const Account kOther{65533, 65533, {kSharedGroup}};

// What the other user writes into any file of the runner's it could open for writing.
constexpr std::string_view kOthersBytes = "written by the other user\r\n";

// The runner's working directory (the examples, the template fed through a FIFO), and the
// directories both users meet, made by root:
//   sticky/  root's, 1777: anybody may add, only an entry's owner remove it
//   group/   root's, group kSharedGroup, 2775: new files take the group; both may add and remove
//   own/     the runner's, 0755: only the runner adds; the other user may look
//   other/   the other user's, 0777: a directory the other user controls
struct Scene {
  ScratchDirectory home = ScratchDirectory::with_examples();
  ScratchDirectory shared;

  fs::path at(std::string_view relative) const { return shared / relative; }
};

// A step of the other user's, run as that user; throws on a refusal it did not expect.
using Step = std::function<void(const Scene&)>;

void must(bool done, const std::string& what) {
  if (!done) throw std::runtime_error(what + ": " + std::strerror(errno));
}

void give(const fs::path& path, const Account& to) {
  must(lchown(path.c_str(), to.uid, to.gid) == 0, "chown " + path.string());
}

// Root's set-up helpers: the runner's files and directories.
void runner_file(const Scene& s, std::string_view name, std::string_view bytes, mode_t mode) {
  write_file(s.at(name), bytes);
  give(s.at(name), kRunner);
  must(chmod(s.at(name).c_str(), mode) == 0, "chmod");
}

void runner_link(const Scene& s, const fs::path& target, std::string_view name) {
  fs::create_symlink(target, s.at(name));
  give(s.at(name), kRunner);
}

// The other user's moves.
void plant_file(const Scene& s, std::string_view name) {
  const int fd = open(s.at(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  must(fd >= 0, "plant " + std::string(name));
  must(write(fd, "the other user's own file\r\n", 27) == 27, "write");
  close(fd);
  must(chmod(s.at(name).c_str(), 0666) == 0, "chmod");
}

void plant_link(const Scene& s, const fs::path& target, std::string_view name) {
  must(symlink(target.c_str(), s.at(name).c_str()) == 0, "symlink " + std::string(name));
}

void plant_fifo(const Scene& s, std::string_view name) {
  must(mkfifo(s.at(name).c_str(), 0666) == 0 && chmod(s.at(name).c_str(), 0666) == 0,
       "mkfifo " + std::string(name));
}

void move(const Scene& s, std::string_view from, std::string_view to) {
  must(rename(s.at(from).c_str(), s.at(to).c_str()) == 0, "rename " + std::string(from));
}

// The runner's named stage in `directory` (from the shared one), or "" when it has none there.
std::string runners_stage(const Scene& s, std::string_view directory) {
  for (const auto& entry : fs::directory_iterator(s.at(directory))) {
    const std::string name = entry.path().filename().string();
    struct stat st {};
    if (name.starts_with(".luvic-") && lstat(entry.path().c_str(), &st) == 0 &&
        st.st_uid == kRunner.uid) {
      return std::string(directory) + "/" + name;
    }
  }
  return "";
}

// The other user takes the runner's stage in the group directory away and leaves a file of its
// own under the stage's name.
void replace_stage(const Scene& s) {
  const std::string stage = runners_stage(s, "group");
  if (stage.empty()) return;  // unnamed while the run waits: nothing to take
  move(s, stage, "group/STOLEN.TMP");
  plant_file(s, stage);
}

// The other user's eyes: every new file below the shared directory is opened for reading and for
// writing as soon as it appears (inotify, and a look at every directory besides), and held open
// until the run is over. Then it reads what each held file holds and writes into each one of the
// runner's it could open for writing.
class Watcher {
 public:
  explicit Watcher(fs::path top)
      : top_(std::move(top)), events_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    must(events_ >= 0, "inotify_init1");
  }
  ~Watcher() {
    for (const Held& h : held_) close(h.fd);
    close(events_);
  }
  int descriptor() const { return events_; }

  // Tries every name an event tells of, then every entry of every directory.
  void look() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = read(events_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && watched_.contains(event->wd))
          try_name(watched_[event->wd] / event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    std::error_code error;
    try_name(top_);
    for (auto it = fs::recursive_directory_iterator(top_, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      try_name(it->path());
    }
  }

  // One line per file held: "read PATH OWNER new|other" or "wrote PATH OWNER".
  std::string report() {
    std::string lines;
    for (const Held& h : held_) {
      // ' ', not " ": " " + a string is a g++ 12 false positive at -O3 (-Wstringop-overflow).
      const std::string who =
          ' ' + h.path.lexically_relative(top_).string() + " " + std::to_string(h.owner);
      if (h.writing) {
        if (h.owner != geteuid() && pwrite(h.fd, kOthersBytes.data(), kOthersBytes.size(), 0) > 0) {
          lines += "wrote" + who + "\n";
        }
        continue;
      }
      std::string bytes(1 << 20, '\0');
      ssize_t n = pread(h.fd, bytes.data(), bytes.size(), 0);
      if (n < 0) n = read(h.fd, bytes.data(), bytes.size());  // a FIFO
      bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      lines +=
          "read" + who + (bytes.find(kExpanded) != std::string::npos ? " new" : " other") + "\n";
    }
    return lines;
  }

 private:
  struct Held {
    fs::path path;
    int fd;
    bool writing;
    uid_t owner;
  };

  void try_name(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (!tried_.insert({path.string(), st.st_ino}).second) return;
    if (S_ISDIR(st.st_mode)) {
      const int wd = inotify_add_watch(events_, path.c_str(),
                                       IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW);
      if (wd >= 0) watched_[wd] = path;
      return;
    }
    // Its own files are of no interest, but for the reading end of a FIFO it planted.
    const bool own = st.st_uid == geteuid();
    if (S_ISLNK(st.st_mode) || (own && !S_ISFIFO(st.st_mode))) return;
    const int reading = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (reading >= 0) held_.push_back({path, reading, false, st.st_uid});
    if (own) return;
    const int writing = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (writing >= 0) held_.push_back({path, writing, true, st.st_uid});
  }

  fs::path top_;
  int events_;
  std::map<int, fs::path> watched_;
  std::set<std::pair<std::string, ino_t>> tried_;
  std::vector<Held> held_;
};

// How a case's run must end.
enum class Ends {
  written,  // the new text is the output, and the run says nothing
  refused,  // the I/O error with its reason; the old text stays
  either,   // one of the two, as the race goes
};

// What the system must protect for the case to mean anything (scripts/test turns it on as root).
enum class Protection { none, symlinks, fifos };

struct AttackCase {
  const char* name;
  const char* output;              // the -O: name, from the shared directory
  std::optional<mode_t> old_mode;  // the runner's old output there (the runner's group), if any
  // Root's set-up after the old output is made (directories on the output's path are the
  // runner's, made before).
  Step prepare = {};
  Step before = {};  // the other user's, before the run starts
  Step during = {};  // the other user's, while the run waits in its template, stage made
  mode_t umask = 022;
  // A template of the runner's there (from the shared directory) instead of the fed FIFO.
  const char* template_file = nullptr;
  const char* stage_in = nullptr;  // where the stage is (from the shared directory, or absolute):
                                   // the output's directory unless given
  const char* output_after = nullptr;  // where the runner's output is then: `output` unless given
  bool interrupted = false;            // the run gets SIGINT instead of the rest of its template
  // The run's calls that give a file its owner or mode each held back a while (strace): a file
  // made and not yet given its owner stays so long enough for the other user to open it.
  bool slowed = false;
  Ends ends = Ends::either;
  // A file of the run's that the other user moved out of its reach: left where it was put.
  const char* left_by_other = nullptr;
  const char* temporary_directory = nullptr;  // $TMPDIR, from the shared directory
  Protection needs = Protection::none;
  // Why the case fails on today's program, in every build or in the build without Linux's
  // extras: it is skipped with that reason unless LUVIC_TEST_KNOWN_FAULTS=1.
  const char* known_fault = nullptr;
  const char* known_fault_portable = nullptr;
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

// The other user's planted entries that the stage-sweep could take for stages.
void plant_stage_shaped(const Scene& s, const std::string& directory) {
  plant_file(s, directory + "/.luvic-aaaaaaaaaa.tmp");
  plant_fifo(s, directory + "/.luvic-bbbbbbbbbb.tmp");
  plant_link(s, s.at("own/SECRET.TXT"), directory + "/.luvic-cccccccccc.tmp");
}

// The other user swaps the output's directory for a link to its own directory.
void swap_directory(const Scene& s) {
  move(s, "group/sub", "group/sub.moved");
  plant_link(s, s.at("other"), "group/sub");
}

const AttackCase kCases[] = {
    // The other user only looks: each stage it can open it reads and, after the run, writes.
    {.name = "StickyDirectoryPublicOutput",
     .output = "sticky/OUT.TXT",
     .old_mode = 0644,
     .ends = Ends::written},
    {.name = "StickyDirectoryPrivateOutput",
     .output = "sticky/OUT.TXT",
     .old_mode = 0600,
     .ends = Ends::written},
    // In the setgid directory, an output for its owner and the owner's group: the stage is held
    // open to the other user while it gets its owner (made at full speed, the other user wins
    // that moment only now and then).
    {.name = "GroupDirectoryStageWhileItGetsItsOwner",
     .output = "group/OUT.TXT",
     .old_mode = 0640,
     .slowed = true,
     .ends = Ends::written},
    {.name = "GroupDirectoryStageWhileItGetsItsOwnerUnderUmask002",
     .output = "group/OUT.TXT",
     .old_mode = 0660,
     .umask = 002,
     .slowed = true,
     .ends = Ends::written},
    {.name = "GroupDirectoryOutputForItsOwner",
     .output = "group/OUT.TXT",
     .old_mode = 0600,
     .ends = Ends::written},
    {.name = "GroupDirectoryNewOutputUnderUmask077",
     .output = "group/OUT.TXT",
     .old_mode = std::nullopt,
     .umask = 077,
     .ends = Ends::written},
    {.name = "OwnDirectoryOutputForItsOwnerAndGroup",
     .output = "own/OUT.TXT",
     .old_mode = 0640,
     .ends = Ends::written},
    // Written in place (it has a second link), the old text kept apart in a $TMPDIR that is the
    // group directory.
    {.name = "InPlaceWithTheTemporaryDirectoryInTheGroupDirectory",
     .output = "group/OUT.TXT",
     .old_mode = 0640,
     .prepare =
         [](const Scene& s) {
           fs::create_hard_link(s.at("group/OUT.TXT"), s.at("group/COPY.TXT"));
         },
     .stage_in = "group",
     .ends = Ends::written,
     .temporary_directory = "group"},
    // Names planted while the run waits, where it found no old output.
    {.name = "OutputNamePlantedInTheStickyDirectory",
     .output = "sticky/OUT.TXT",
     .old_mode = std::nullopt,
     .during = [](const Scene& s) { plant_file(s, "sticky/OUT.TXT"); }},
    {.name = "OutputNamePlantedInTheGroupDirectory",
     .output = "group/OUT.TXT",
     .old_mode = std::nullopt,
     .during = [](const Scene& s) { plant_file(s, "group/OUT.TXT"); }},
    {.name = "LinkToTheRunnersFilePlantedInTheStickyDirectory",
     .output = "sticky/OUT.TXT",
     .old_mode = std::nullopt,
     .during = [](const Scene& s) { plant_link(s, s.at("own/SECRET.TXT"), "sticky/OUT.TXT"); }},
    {.name = "LinkToTheRunnersFilePlantedInTheGroupDirectory",
     .output = "group/OUT.TXT",
     .old_mode = std::nullopt,
     .during = [](const Scene& s) { plant_link(s, s.at("own/SECRET.TXT"), "group/OUT.TXT"); }},
    // Names planted before the run.
    {.name = "DanglingLinkPlantedInTheStickyDirectory",
     .output = "sticky/OUT.TXT",
     .old_mode = std::nullopt,
     .before = [](const Scene& s) { plant_link(s, s.at("own/MADE.TXT"), "sticky/OUT.TXT"); },
     .ends = Ends::refused,
     .needs = Protection::symlinks},
    // A FIFO the other user reads, at the name of a private new output.
    {.name = "FifoPlantedInTheStickyDirectory",
     .output = "sticky/OUT.TXT",
     .old_mode = std::nullopt,
     .before = [](const Scene& s) { plant_fifo(s, "sticky/OUT.TXT"); },
     .umask = 077,
     .ends = Ends::refused,
     .needs = Protection::fifos},
    {.name = "StageShapedNamesPlantedInTheStickyDirectory",
     .output = "sticky/OUT.TXT",
     .old_mode = 0644,
     .before = [](const Scene& s) { plant_stage_shaped(s, "sticky"); },
     .ends = Ends::written},
    {.name = "StageShapedNamesPlantedInTheGroupDirectory",
     .output = "group/OUT.TXT",
     .old_mode = 0644,
     .before = [](const Scene& s) { plant_stage_shaped(s, "group"); },
     .ends = Ends::written},
    // A directory on the output's path swapped, while the run waits, for a link to a directory
    // of the other user's that holds a file of the output's name.
    {.name = "OutputDirectorySwappedForALink",
     .output = "group/sub/OUT.TXT",
     .old_mode = 0644,
     .before = [](const Scene& s) { plant_file(s, "other/OUT.TXT"); },
     .during = swap_directory,
     .output_after = "group/sub.moved/OUT.TXT"},
    {.name = "OutputDirectorySwappedForALinkBeforeANewOutput",
     .output = "group/sub/OUT.TXT",
     .old_mode = std::nullopt,
     .before = [](const Scene& s) { plant_file(s, "other/OUT.TXT"); },
     .during = swap_directory,
     .output_after = "group/sub.moved/OUT.TXT"},
    // Written in place (a second link), its directory swapped the same way.
    {.name = "InPlaceOutputsDirectorySwappedForALink",
     .output = "group/sub/OUT.TXT",
     .old_mode = 0644,
     .prepare =
         [](const Scene& s) {
           fs::create_hard_link(s.at("group/sub/OUT.TXT"), s.at("group/sub/COPY.TXT"));
         },
     .before = [](const Scene& s) { plant_file(s, "other/OUT.TXT"); },
     .during = swap_directory,
     .stage_in = "/tmp",
     .output_after = "group/sub.moved/OUT.TXT"},
    // The runner's own files under names of the stages' form.
    {.name = "TemplateNamedLikeAStage",
     .output = "own/OUT.TXT",
     .old_mode = 0644,
     .template_file = "own/.luvic-0123456789.tmp",
     .ends = Ends::written},
    {.name = "OutputNamedLikeAStage",
     .output = "own/.luvic-0123456789.tmp",
     .old_mode = 0644,
     .ends = Ends::written},
    // The other user gives the runner's old output a stage's name before the run, which then
    // makes a new output.
    {.name = "OldOutputRenamedLikeAStage",
     .output = "group/OUT.TXT",
     .old_mode = std::nullopt,
     .prepare = [](const Scene& s) { runner_file(s, "group/OUT.TXT", kPrevious, 0644); },
     .before = [](const Scene& s) { move(s, "group/OUT.TXT", "group/.luvic-0123456789.tmp"); },
     .ends = Ends::written},
    // A file of the other user's put where the runner's dangling link leads, while the run
    // waits, or before it is interrupted: the run's new text never takes its name.
    {.name = "FilePlantedWhereADanglingLinkLeads",
     .output = "own/LINK.TXT",
     .old_mode = std::nullopt,
     .prepare = [](const Scene& s) { runner_link(s, s.at("group/NEW.TXT"), "own/LINK.TXT"); },
     .during = [](const Scene& s) { plant_file(s, "group/NEW.TXT"); },
     .stage_in = "group",
     .output_after = "group/NEW.TXT"},
    {.name = "FilePlantedWhereADanglingLinkLeadsBeforeAnInterrupt",
     .output = "own/LINK.TXT",
     .old_mode = std::nullopt,
     .prepare = [](const Scene& s) { runner_link(s, s.at("group/NEW.TXT"), "own/LINK.TXT"); },
     .during = [](const Scene& s) { plant_file(s, "group/NEW.TXT"); },
     .stage_in = "group",
     .output_after = "group/NEW.TXT",
     .interrupted = true},
    // The runner's named stage taken away and another file put under its name.
    {.name = "StageReplacedBeforeAnInterrupt",
     .output = "group/OUT.TXT",
     .old_mode = 0644,
     .during = replace_stage,
     .interrupted = true,
     .left_by_other = "group/STOLEN.TMP"},
    {.name = "StageReplacedBeforeTheCommit",
     .output = "group/OUT.TXT",
     .old_mode = 0644,
     .during = replace_stage,
     .left_by_other = "group/STOLEN.TMP"},
};

bool protected_by_system(Protection needs) {
  const char* setting = needs == Protection::symlinks ? "/proc/sys/fs/protected_symlinks"
                        : needs == Protection::fifos  ? "/proc/sys/fs/protected_fifos"
                                                      : nullptr;
  if (setting == nullptr) return true;
  std::ifstream in(setting);
  int value = 0;
  return in >> value && value > 0;
}

// A directory entry as the checks compare it: who owns it, which file it is, what it holds.
struct Entry {
  bool directory = false;
  uid_t owner = 0;
  std::pair<dev_t, ino_t> file{};
  std::string bytes;  // a regular file's contents, a link's target
};

using Snapshot = std::map<std::string, Entry>;  // by path from the shared directory ("~/" home)

void add_entries(Snapshot& into, const fs::path& top, const std::string& prefix) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(top, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0) continue;
    Entry e{S_ISDIR(st.st_mode), st.st_uid, {st.st_dev, st.st_ino}, ""};
    if (S_ISREG(st.st_mode)) e.bytes = read_file(it->path());
    if (S_ISLNK(st.st_mode)) e.bytes = fs::read_symlink(it->path()).string();
    into[prefix + it->path().lexically_relative(top).string()] = e;
  }
}

Snapshot snapshot(const Scene& s) {
  Snapshot entries;
  add_entries(entries, s.shared.path(), "");
  add_entries(entries, s.home.path(), "~/");
  return entries;
}

// Where a file is now, found by its identity.
const std::pair<const std::string, Entry>* find_file(const Snapshot& in, const Entry& file) {
  for (const auto& entry : in) {
    if (entry.second.file == file.file) return &entry;
  }
  return nullptr;
}

void set_up(Scene& s, const AttackCase& c) {
  const auto make_directory = [&](std::string_view name, const Account& owner, gid_t group,
                                  mode_t mode) {
    fs::create_directory(s.at(name));
    must(chown(s.at(name).c_str(), owner.uid, group) == 0 && chmod(s.at(name).c_str(), mode) == 0,
         "set up " + std::string(name));
  };
  chmod(s.shared.path().c_str(), 0755);
  const Account root{0, 0};
  make_directory("sticky", root, 0, 01777);
  make_directory("group", root, kSharedGroup, 02775);
  make_directory("own", kRunner, kRunner.gid, 0755);
  make_directory("other", kOther, kOther.gid, 0777);
  runner_file(s, "own/SECRET.TXT", "the runner's private notes\r\n", 0600);
  // The runner's home: the examples, and the template's FIFO.
  chmod(s.home.path().c_str(), 0755);
  s.home.write("LUVIC.TXT", kTemplate);
  ASSERT_EQ(mkfifo((s.home / "FEED.TXT").c_str(), 0644), 0);
  give(s.home.path(), kRunner);
  for (const auto& entry : fs::directory_iterator(s.home.path())) give(entry.path(), kRunner);
  // The directories on the output's path below the four are the runner's.
  const fs::path output_directory = fs::path(c.output).parent_path();
  if (output_directory.has_parent_path() && !fs::exists(s.at(output_directory.string()))) {
    make_directory(output_directory.string(), kRunner, kRunner.gid, 0755);
  }
  if (c.old_mode) runner_file(s, c.output, kPrevious, *c.old_mode);
  if (c.template_file) runner_file(s, c.template_file, kTemplate, 0644);
  if (c.prepare) c.prepare(s);
}

// The other user's side of a case: its step before the run, then it watches, does its step
// during the run when told, and reports what it held when the run is over.
void attack(AccountProcess::Line& line, const Scene& s, const AttackCase& c) {
  try {
    if (c.before) c.before(s);
  } catch (const std::exception& failed) {
    line.send(std::string("failed: ") + failed.what());
    return;
  }
  Watcher watcher(s.shared.path());
  watcher.look();
  line.send("ready");
  for (;;) {
    pollfd waiting[2] = {{watcher.descriptor(), POLLIN, 0}, {line.descriptor(), POLLIN, 0}};
    poll(waiting, 2, 2);
    watcher.look();
    if (!(waiting[1].revents & (POLLIN | POLLHUP))) continue;
    const std::optional<std::string> told = line.receive(std::chrono::seconds(1));
    if (!told) return;
    if (*told == "act") {
      try {
        if (c.during) c.during(s);
      } catch (const std::exception& failed) {
        line.send(std::string("failed: ") + failed.what());
        return;
      }
      watcher.look();
      line.send("acted");
    } else if (*told == "finish") {
      line.send(watcher.report());
      return;
    }
  }
}

bool known_faults_run() {
  const char* setting = std::getenv("LUVIC_TEST_KNOWN_FAULTS");
  return setting != nullptr && std::string_view(setting) == "1";
}

// The runner's run of luvic, under strace when the case is slowed.
test_support::StartedProcess start_runner(const Scene& s, const AttackCase& c,
                                          ProcessOptions options) {
  if (!c.slowed) return test_support::start_luvic(s.home, std::move(options));
  // Each call held back 150 ms on its way in; strace says nothing of them.
  const std::string calls = "fchown,fchownat,fchmod,fchmodat";
  std::vector<std::string> arguments = {"-qq",
                                        "-o",
                                        "/dev/null",
                                        "-e",
                                        "trace=" + calls,
                                        "-e",
                                        "inject=" + calls + ":delay_enter=150000",
                                        test_support::program_for_any_user()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  options.arguments = std::move(arguments);
  options.directory = s.home.path();
  options.environment = test_support::luvic_environment(options.environment);
  // A sanitized build's leak check cannot work under a tracer.
  std::string& asan = options.environment["ASAN_OPTIONS"];
  asan += (asan.empty() ? "" : ":") + std::string("detect_leaks=0");
  return test_support::start_process("strace", options);
}

bool strace_installed() { return access("/usr/bin/strace", X_OK) == 0; }

class AnotherUser : public testing::TestWithParam<AttackCase> {};

TEST_P(AnotherUser, LeavesTheOutputWholeAndItsOwnAndTheRunnersFilesAlone) {
  const AttackCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as two other users";
  if (!protected_by_system(c.needs)) {
    GTEST_SKIP() << "the system does not protect "
                 << (c.needs == Protection::symlinks ? "links" : "FIFOs")
                 << " in sticky directories here (scripts/test turns it on as root)";
  }
  const char* fault = c.known_fault                          ? c.known_fault
                      : test_support::kProgramHasLinuxExtras ? nullptr
                                                             : c.known_fault_portable;
  if (fault && !known_faults_run()) GTEST_SKIP() << "known fault: " << fault;
  if (c.slowed && !strace_installed()) GTEST_SKIP() << "needs strace (apt-get install strace)";

  Scene s;
  set_up(s, c);
  if (HasFatalFailure()) return;
  // Whether the new text is for the runner alone: the old output's, or a new one's, mode.
  const bool secret = c.old_mode ? !(*c.old_mode & 04) : (c.umask & 04) != 0;

  AccountProcess other(kOther, [&](AccountProcess::Line& line) { attack(line, s, c); });
  ASSERT_EQ(other.receive(), "ready");
  const Snapshot before = snapshot(s);

  ProcessOptions options{.user = kRunner.uid, .groups = kRunner.groups};
  if (c.temporary_directory) options.environment["TMPDIR"] = s.at(c.temporary_directory).string();
  const mode_t umask_value = c.umask;
  options.in_child = [umask_value] { umask(umask_value); };
  options.timeout = std::chrono::seconds(20);
  options.arguments = {c.template_file ? "-I:" + s.at(c.template_file).string() : "-I:FEED.TXT",
                       "-O:" + s.at(c.output).string()};
  // Opened for reading and writing, the FIFO gives the run no end until the test closes it.
  const int feed = c.template_file ? -1 : open((s.home / "FEED.TXT").c_str(), O_RDWR | O_CLOEXEC);
  const test_support::StartedProcess started = start_runner(s, c, options);
  const fs::path stage_in =
      s.at(c.stage_in ? c.stage_in : fs::path(c.output).parent_path().string());
  const bool staged = feed >= 0 && test_support::wait_for_output_stage(started.pid, stage_in);
  if (c.during) {
    EXPECT_TRUE(staged) << "the run made no stage in " << stage_in;
  }
  other.send("act");
  // On a step that failed the run still gets its template, and ends.
  EXPECT_EQ(other.receive(), "acted");
  const Snapshot others = snapshot(s);
  if (c.interrupted) kill(started.pid, SIGINT);
  if (feed >= 0) {
    EXPECT_EQ(write(feed, kTemplate.data(), kTemplate.size()),
              static_cast<ssize_t>(kTemplate.size()));
    close(feed);
  }
  const ProcessResult run = test_support::wait_process(started);
  other.send("finish");
  const std::string report = other.receive().value_or("no report");
  EXPECT_EQ(other.wait(), 0);
  const Snapshot after = snapshot(s);

  // The run's end.
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const bool said_nothing = run.err.empty();
  if (!c.interrupted) {
    if (!said_nothing) {
      EXPECT_TRUE(run.err.starts_with(kIoErrorLines + "luvic: ") &&
                  std::count(run.err.begin(), run.err.end(), '\n') == 3)
          << "not the I/O error and its reason:\n"
          << run.err;
    }
    if (c.ends == Ends::written) {
      EXPECT_TRUE(said_nothing) << run.err;
    }
    if (c.ends == Ends::refused) {
      EXPECT_FALSE(said_nothing) << "the run wrote its output";
    }
  }

  // The runner's output: the old text or the new one, whole; the new one when the run says
  // nothing.
  const std::string output_after = c.output_after ? c.output_after : c.output;
  std::optional<std::string> output;
  if (auto it = after.find(output_after);
      it != after.end() && it->second.owner == kRunner.uid && !it->second.directory) {
    output = it->second.bytes;
  }
  const std::optional<std::string> old =
      c.old_mode ? std::optional<std::string>(kPrevious) : std::nullopt;
  EXPECT_TRUE(output == old || output == std::string(kExpanded))
      << output_after << ": " << output.value_or("(not the runner's file)");
  if (said_nothing && !c.interrupted) {
    EXPECT_EQ(output, std::string(kExpanded)) << output_after;
  }

  // Every file of the runner's is still there with its bytes (but the old output), and the run
  // left no file beside its output.
  std::pair<dev_t, ino_t> old_output{};
  if (auto it = before.find(c.output); c.old_mode && it != before.end())
    old_output = it->second.file;
  std::set<std::pair<dev_t, ino_t>> known;
  for (const auto& [path, entry] : before) {
    known.insert(entry.file);
    if (entry.directory || entry.owner != kRunner.uid || entry.file == old_output) continue;
    const auto* now = find_file(after, entry);
    if (now == nullptr) {
      ADD_FAILURE() << path << ", the runner's, is gone";
    } else if (now->second.bytes != entry.bytes) {
      ADD_FAILURE() << path << ", the runner's, was changed";
    }
  }
  for (const auto& [path, entry] : after) {
    if (entry.directory || entry.owner != kRunner.uid || known.contains(entry.file)) continue;
    if (path == output_after || (c.left_by_other && path == c.left_by_other)) continue;
    ADD_FAILURE() << path << " was left by the run";
  }
  // Every file of the other user's as it was when the run went on.
  for (const auto& [path, entry] : others) {
    if (entry.directory || entry.owner != kOther.uid) continue;
    const auto* now = find_file(after, entry);
    if (now == nullptr) {
      ADD_FAILURE() << path << ", the other user's, was removed by the run";
    } else if (now->second.bytes != entry.bytes) {
      ADD_FAILURE() << path << ", the other user's, was written by the run";
    }
  }
  // What the other user got: no way to write any of the runner's files, and no byte of a
  // private new text.
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what, path, owner, got;
    words >> what >> path >> owner >> got;
    if (what == "wrote") ADD_FAILURE() << "the other user could write into " << path;
    if (what == "read" && got == "new" && secret) {
      ADD_FAILURE() << "the other user read the private new text through " << path << " (owner "
                    << owner << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotherUser, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
}  // namespace luvic::e2e
