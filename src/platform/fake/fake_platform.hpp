// FakePlatform: the whole seam in memory, for tests and fuzzing. It keeps the real one's
// contracts, records what happened, and fails any chosen operation on request.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/interfaces/platform.hpp"
#include "platform/shared/output_system.hpp"

namespace luvic {

// What the fake can be told to fail. The output's operations are the primitives put_output is
// built from, each named by the output's file: its creation is open, then stage (the file the
// new text is made in) and, for a replace, keep (the old file's owner, mode and attributes given
// to the stage, or a new file's); its bytes go to the stage by write; its commit is close (the
// fake's own flush), then for a replace sync, rename (link for a new file), close (the stage's,
// after it has the name) and directory-sync, for a write in place lock, stage (the old text kept
// apart), write, truncate and sync. remove is a file the run removes again (its stage, a stale
// stage).
enum class FakeOperation {
  open,
  read,
  write,
  flush,
  close,
  rename,
  stage,
  sync,
  lock,
  keep,
  link,
  truncate,
  directory_sync,
  remove,
};
inline constexpr FakeOperation kFakeOperations[] = {
    FakeOperation::open,           FakeOperation::read,  FakeOperation::write,
    FakeOperation::flush,          FakeOperation::close, FakeOperation::rename,
    FakeOperation::stage,          FakeOperation::sync,  FakeOperation::lock,
    FakeOperation::keep,           FakeOperation::link,  FakeOperation::truncate,
    FakeOperation::directory_sync, FakeOperation::remove};
const char* operation_name(FakeOperation operation);

// How a crash leaves the fake's files. What is durable: a file's sync makes its bytes, size,
// mode and read-only attribute durable (as fsync does, which SystemFile::sync promises); a
// directory's sync makes its names durable, each with the file or link target it stands for.
enum class FakeCrash {
  power_cut,       // all that is not durable is lost: names as their directory was last synced,
                   // every file's bytes and metadata as it was last synced
  names_written,   // the same, but every name change reached the disk (a journal that commits
                   // them with any sync): only unsynced bytes and metadata are lost
  data_written,    // the same, but every write reached the disk: only unsynced names are lost
  process_killed,  // the run ends there, all it did stays, none of its clean-up runs
};
const char* crash_name(FakeCrash crash);

// A file of the fake's: what the run sees, and what is on the disk.
struct FakeNode {
  std::string bytes;
  std::uint32_t mode = 0644;
  bool read_only = false;
  std::uint64_t inode = 0;
  unsigned long other_links = 0;  // hard links beyond the fake's own names, as set_links says
  std::string synced_bytes;
  std::uint32_t synced_mode = 0644;
  bool synced_read_only = false;

  void sync() {
    synced_bytes = bytes;
    synced_mode = mode;
    synced_read_only = read_only;
  }
};

class FakeFileSystem final : public FileSystem, public OutputSystem {
 public:
  // The set-up: what the calls below make is on the disk already (durable), until remove.
  void add_file(const std::string& name, std::string bytes);
  void add_directory(const std::string& name);
  // A symbolic link `name` to `target` (followed from the link's directory, as the system does);
  // the target need not exist.
  void add_link(const std::string& name, const std::string& target);
  // Another name for the file `existing`: a hard link.
  void add_hard_link(const std::string& existing, const std::string& name);
  // An existing file that may not be written.
  void make_read_only(const std::string& name);
  // A file with several hard links: replacing it would split them, so it is written in place.
  void set_links(const std::string& name, unsigned long links);
  // A directory ("" is the current one) that takes no new file: an existing output there is
  // written in place.
  void close_directory(const std::string& directory) { closed_directories_.insert(directory); }
  void remove(const std::string& name);
  // An existing file's mode bits (0644 unless set), as its owner sees them.
  void set_mode(const std::string& name, std::uint32_t mode);
  // The contents of a file, or nothing when there is no such file (a link has none of its own).
  std::optional<std::string> file(const std::string& name) const;
  // A file's mode as its stamp gives it (a read-only file's without the write bits), or nothing.
  std::optional<std::uint32_t> mode_of(const std::string& name) const;
  // A link's target, or nothing when `name` is no link.
  std::optional<std::string> link_of(const std::string& name) const;
  // Every name, links and directories included, sorted.
  std::vector<std::string> names() const;

  void set_standard_input(std::string bytes) { standard_input_->bytes = std::move(bytes); }
  const std::string& standard_output() const { return standard_output_; }

  // Reads hand out at most this many bytes at a time, to cross buffer edges in tests.
  void set_read_chunk(std::size_t bytes) { read_chunk_ = bytes; }

  // Makes the `occurrence`-th (1-based) operation of that kind on the file `name` (as the events
  // name it) fail: fail(FakeOperation::open, "LUVIC.TXT", 2), the template's second open. The
  // failure is the operation's usual one (an I/O error; a refusal for keep and the naming), or
  // one of `kind`.
  void fail(FakeOperation operation, const std::string& name, int occurrence,
            FileErrorKind kind = FileErrorKind::none) {
    named_faults_[{operation, name, occurrence}] = kind;
  }
  // Runs `change` while the output's new text is synced, before the old file is looked at
  // again and the name given: another program at work during the run.
  void during_commit(std::function<void(FakeFileSystem&)> change) {
    during_commit_ = std::move(change);
  }
  // Runs `change` once the output's old file is locked, before it is looked at again.
  void after_lock(std::function<void(FakeFileSystem&)> change) { after_lock_ = std::move(change); }

  // The crash: once `events` events have happened (before the next one does anything), the
  // files are left as `crash` leaves them, and nothing the run does afterwards reaches them:
  // every later operation fails. crash() does it now.
  void crash_after(std::size_t events, FakeCrash crash) { crash_at_ = {events, crash}; }
  void crash(FakeCrash crash);
  bool crashed() const { return crashed_; }
  // The machine started again after a crash: what the files hold now is on the disk, and the
  // faults, counts, events and hooks are forgotten, for the next run.
  void restart();

  int count(FakeOperation operation) const;
  // What happened, in order: "open LUVIC.CFG", "read LUVIC.CFG", "close LUVIC.CFG", ...; creating
  // the output counts as an open too ("open TSTLUVIC.TXT").
  const std::vector<std::string>& events() const { return events_; }

  Opened<InputFile> open_text(std::string_view name) override;
  Opened<RecordFile> open_records(std::string_view name) override;
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file = {}) override;
  std::string locate(std::string_view name) override;
  OutputPlan plan_output(std::string_view name) override;

  // The output's primitives, kept in memory.
  OutputTarget find_output(std::string_view name) override;
  FileError predict_new_file(const OutputTarget& target) override;
  Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) override;
  Opened<SystemFile> make_kept_file(const OutputTarget& target, std::string& where) override;
  Opened<SystemFile> open_target(const OutputTarget& target) override;
  FileError lock(SystemFile& file) override;
  FileStamp stamp_now(const OutputTarget& target) override;
  FileError sync_directory(const OutputTarget& target) override;
  std::unique_ptr<InterruptHold> hold_interrupts() override;

  // For the fakes' files: counts the operation and tells whether it is to fail (always, once
  // crashed).
  bool happens(FakeOperation operation, const std::string& name);
  // What the last operation happens() failed gives: `usual`, or the fault's own kind.
  FileError fault(FileError usual) const;
  // The file a name stands for, links followed; null for none.
  std::shared_ptr<FakeNode> node(const std::string& name) const;
  FileStamp stamp_of(const std::shared_ptr<FakeNode>& node) const;
  // A new file under `name`, not yet durable, as the run makes one.
  std::shared_ptr<FakeNode> create(const std::string& name, std::uint32_t mode);
  // Gives the file named `from` the name `to` as well, or instead (a rename), not yet durable.
  void link_name(const std::string& from, const std::string& to);
  void rename_name(const std::string& from, const std::string& to);
  // Removes a name the run made, not yet durable.
  void unlink_name(const std::string& name);
  void stage_opened(const std::string& name) { live_stages_.insert(name); }
  void stage_closed(const std::string& name) { live_stages_.erase(name); }
  void run_during_commit() {
    if (during_commit_) during_commit_(*this);
  }
  void run_after_lock() {
    if (after_lock_) after_lock_(*this);
  }
  void append_standard_output(std::string_view bytes) { standard_output_.append(bytes); }
  std::size_t read_chunk() const { return read_chunk_; }
  const std::shared_ptr<FakeNode>& standard_input() const { return standard_input_; }

 private:
  struct Entry {
    bool directory = false;
    std::shared_ptr<FakeNode> node;  // a file's, shared by its hard links
    std::string link;                // a symbolic link's target, as the link says it
  };
  // The name a link leads to (links followed, at most a few), or `name` itself.
  std::string resolved(const std::string& name) const;
  // The stored name `name` stands for under the DOS rules, or nothing.
  std::optional<std::string> find(const std::string& name) const;
  // The stored entry an output's name stands for, a directory too, or nothing.
  std::optional<std::string> find_output_entry(const std::string& name) const;
  // The stored spelling of a directory: one added as such, or the folder of a stored file.
  std::optional<std::string> find_directory(const std::string& directory) const;
  // Removes the stages a run that died left in `directory` (one no live stage holds).
  void remove_stale_stages(const std::string& directory);

  std::map<std::string, Entry> files_;    // the names the run sees
  std::map<std::string, Entry> durable_;  // the names on the disk
  std::set<std::string> closed_directories_;
  std::shared_ptr<FakeNode> standard_input_ = std::make_shared<FakeNode>();
  std::string standard_output_;
  std::size_t read_chunk_ = SIZE_MAX;
  std::map<std::tuple<FakeOperation, std::string, int>, FileErrorKind> named_faults_;
  FileErrorKind fault_kind_ = FileErrorKind::none;  // the kind of the last fault, if given
  std::map<FakeOperation, int> counts_;
  std::map<std::pair<FakeOperation, std::string>, int> named_counts_;
  std::function<void(FakeFileSystem&)> during_commit_;
  std::function<void(FakeFileSystem&)> after_lock_;
  std::optional<std::pair<std::size_t, FakeCrash>> crash_at_;
  bool crashed_ = false;
  std::set<std::string> live_stages_;
  std::uint64_t next_inode_ = 1;
  int stages_made_ = 0;
  std::vector<std::string> events_;
};

class FakeClock final : public Clock {
 public:
  // Readings handed out in order; the last one repeats.
  std::deque<ClockDate> dates{{2000, 1, 5, 3}};
  std::deque<ClockTime> times{{9, 5, 3, 0}};
  std::vector<std::string> readings;  // "date", "time" in the order asked

  ClockDate date() override;
  ClockTime time() override;
};

class FakeRandom final : public RandomSource {
 public:
  std::deque<std::uint64_t> draws;   // handed out in order, then 0; cut to n - 1
  std::vector<std::uint64_t> asked;  // the n of each draw

  std::uint64_t below(std::uint64_t n) override;
};

class FakeSpeaker final : public Speaker {
 public:
  std::vector<std::string> events;  // "tone 800", "wait 500", "silence"

  void start_tone(unsigned hertz) override;
  void stop_tone() override;
  void wait_ms(unsigned milliseconds) override;
};

// A console of cells, as the Windows console is: records each showing of the screen.
class FakeCellConsole final : public CellConsole {
 public:
  struct Shown {
    std::vector<std::uint8_t> cells;
    int column = 0;
    int row = 0;
  };
  ConsoleStart at_start;     // what start() gives
  int starts = 0;            // how often it was asked
  std::vector<Shown> shown;  // every show, in order
  int bells = 0;

  ConsoleStart start() override {
    ++starts;
    return at_start;
  }
  void show(std::span<const std::uint8_t> cells, int column, int row) override {
    shown.push_back({{cells.begin(), cells.end()}, column, row});
  }
  void bell() override { ++bells; }
};

class FakeTerminal final : public Terminal {
 public:
  bool has_cell_console = false;  // true: the terminal is `cells`, as on Windows
  FakeCellConsole cells;
  bool is_present = false;
  Type terminal_type{true, "xterm"};
  TerminalSize terminal_size{25, 80};
  std::string written;
  std::vector<std::size_t> paints;  // the length of `written` after each write
  std::string interrupt_text;       // what an interrupt would write now

  bool present() override { return is_present; }
  Type type() override { return terminal_type; }
  TerminalSize size() override { return terminal_size; }
  void write(std::string_view bytes) override;
  void set_interrupt_text(std::string_view bytes) override { interrupt_text = bytes; }
  CellConsole* cell_console() override { return has_cell_console ? &cells : nullptr; }
};

class FakeErrorStream final : public ErrorStream {
 public:
  std::string written;
  std::string interrupt_text;  // what an interrupt would write now
  void write(std::string_view bytes) override { written.append(bytes); }
  void set_interrupt_text(std::string_view bytes) override { interrupt_text = bytes; }
};

class FakeMemory final : public MemorySource {
 public:
  bool fails = false;
  std::vector<std::size_t> reserved;
  std::unique_ptr<std::uint8_t[]> reserve(std::size_t bytes) override;
};

struct FakePlatform {
  FakeFileSystem files;
  FakeClock clock;
  FakeRandom random;
  FakeSpeaker speaker;
  FakeTerminal terminal;
  FakeErrorStream errors;
  FakeMemory memory;

  Platform platform() { return {files, clock, random, speaker, terminal, errors, memory}; }
};

}  // namespace luvic
