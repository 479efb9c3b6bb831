// FakePlatform: the whole seam in memory, for tests and fuzzing. It keeps the real one's
// contracts, records what happened, and fails any chosen operation on request.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/output_system.hpp"
#include "platform/platform.hpp"

namespace luvic {

// What the fake can be told to fail. The output's operations are the primitives put_output is
// built from, each named by the output's file: its creation is open, then stage (the file the
// new text is made in) and, for a replace, keep (the old file's owner, mode and attributes given
// to the stage; only when there is an old file); its bytes go to the stage by write; its commit
// is close (the fake's own flush), then for a replace sync, rename (link for a new file) and
// directory-sync, for a write in place lock, stage (the old text kept apart), write, truncate and
// sync.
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
};
inline constexpr FakeOperation kFakeOperations[] = {
    FakeOperation::open,          FakeOperation::read,  FakeOperation::write,
    FakeOperation::flush,         FakeOperation::close, FakeOperation::rename,
    FakeOperation::stage,         FakeOperation::sync,  FakeOperation::lock,
    FakeOperation::keep,          FakeOperation::link,  FakeOperation::truncate,
    FakeOperation::directory_sync};
const char* operation_name(FakeOperation operation);

class FakeFileSystem final : public FileSystem, public OutputSystem {
 public:
  void add_file(const std::string& name, std::string bytes) {
    files_[name] = {std::move(bytes)};
    files_[name].inode = next_inode_++;
  }
  void add_directory(const std::string& name) { files_[name] = {"", true}; }
  // An existing file that may not be written.
  void make_read_only(const std::string& name) { files_[name].read_only = true; }
  // A file with several hard links: replacing it would split them, so it is written in place.
  void set_links(const std::string& name, unsigned long links) { files_[name].links = links; }
  // A directory ("" is the current one) that takes no new file: an existing output there is
  // written in place.
  void close_directory(const std::string& directory) { closed_directories_.insert(directory); }
  void remove(const std::string& name) { files_.erase(name); }
  // The contents of a file, or nothing when there is no such file.
  std::optional<std::string> file(const std::string& name) const;
  std::vector<std::string> names() const;

  void set_standard_input(std::string bytes) { standard_input_ = std::move(bytes); }
  const std::string& standard_output() const { return standard_output_; }

  // Reads hand out at most this many bytes at a time, to cross buffer edges in tests.
  void set_read_chunk(std::size_t bytes) { read_chunk_ = bytes; }

  // Makes the `occurrence`-th (1-based) operation of that kind on the file `name` (as the events
  // name it) fail: fail(FakeOperation::open, "LUVIC.TXT", 2), the template's second open.
  void fail(FakeOperation operation, const std::string& name, int occurrence) {
    named_faults_.insert({operation, name, occurrence});
  }
  // Runs `change` while the output's new text is synced, before the old file is looked at
  // again and the name given: another program at work during the run.
  void during_commit(std::function<void(FakeFileSystem&)> change) {
    during_commit_ = std::move(change);
  }
  // An existing file's mode bits (0644 unless set), as its owner sees them.
  void set_mode(const std::string& name, std::uint32_t mode) { files_[name].mode = mode; }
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
  FileError make_file(const OutputTarget&) override { return {}; }
  void unmake_file(const OutputTarget&) override {}
  void keep_made_file() override {}
  Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) override;
  Opened<SystemFile> open_target(const OutputTarget& target) override;
  FileError lock(SystemFile& file) override;
  FileStamp stamp_now(const OutputTarget& target) override;
  FileError sync_directory(const OutputTarget& target) override;
  std::unique_ptr<InterruptHold> hold_interrupts() override;

  // For the fakes' files: counts the operation and tells whether it is to fail.
  bool happens(FakeOperation operation, const std::string& name);
  // The text bytes of a file or of standard input; nothing for a missing file.
  const std::string* contents(const std::string& name) const;
  void store(const std::string& name, std::string bytes);
  // The stored file's bytes, to be changed in place; null for none.
  std::string* bytes_of(const std::string& name);
  // Gives a stage's bytes the name `name`: a new file there (a new identity), as a rename does.
  void rename_into(const std::string& stage, const std::string& name);
  void run_during_commit() {
    if (during_commit_) during_commit_(*this);
  }
  void append_standard_output(std::string_view bytes) { standard_output_.append(bytes); }
  std::size_t read_chunk() const { return read_chunk_; }

 private:
  struct Entry {
    std::string bytes;
    bool directory = false;
    bool read_only = false;
    unsigned long links = 1;
    std::uint32_t mode = 0644;
    std::uint64_t inode = 0;
  };
  FileStamp stamp_of(const std::string& name) const;
  // The stored name `name` stands for under the DOS rules, or nothing.
  std::optional<std::string> find(const std::string& name) const;
  // The stored entry an output's name stands for, a directory too, or nothing.
  std::optional<std::string> find_output_entry(const std::string& name) const;
  // The stored spelling of a directory: one added as such, or the folder of a stored file.
  std::optional<std::string> find_directory(const std::string& directory) const;

  std::map<std::string, Entry> files_;
  std::set<std::string> closed_directories_;
  std::string standard_input_;
  std::string standard_output_;
  std::size_t read_chunk_ = SIZE_MAX;
  std::set<std::tuple<FakeOperation, std::string, int>> named_faults_;
  std::map<FakeOperation, int> counts_;
  std::map<std::pair<FakeOperation, std::string>, int> named_counts_;
  std::function<void(FakeFileSystem&)> during_commit_;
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
