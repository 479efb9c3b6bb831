// Runs build/luvic (or a helper such as tmux) in a fresh directory, detached from any terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::e2e {

// Name to bytes.
using Files = std::map<std::string, std::string>;
using Environment = std::map<std::string, std::string>;

struct ProcessResult {
  int exit_status = -1;  // -1 when the process did not exit by itself
  int signal = 0;        // the signal that ended it, 0 if none
  bool timed_out = false;
  std::string out;
  std::string err;
};

// What a test does while the child runs (it may signal it); the child is waited for afterwards.
using WhileRunning = std::function<void(pid_t)>;

struct ProcessOptions {
  std::vector<std::string> arguments{};  // without the program's own name
  std::filesystem::path directory{};     // the working directory
  std::optional<std::string> input{};    // standard input's bytes; none: /dev/null
  // Standard input a pipe that stays open and empty until the child ends (input is ignored).
  bool input_held_open = false;
  // Standard output a pipe whose reader has gone (out stays empty).
  bool output_to_closed_pipe = false;
  Environment environment{};  // the child's whole environment
  // RLIMIT_FSIZE for the child, with SIGXFSZ ignored: writes past it fail with EFBIG.
  std::optional<std::uint64_t> file_size_limit{};
  WhileRunning while_running{};
  // Run as this user and group (the test must be root); none: as the test.
  std::optional<uid_t> user{};
  // Called in the child just before the program starts, its descriptors in place: to ignore a
  // signal, set a limit or close a descriptor. Only system calls: the test may have threads.
  std::function<void()> in_child{};
  std::chrono::milliseconds timeout{10000};
};

// Runs `program` in a new session (so with no controlling terminal), standard output and error
// captured; at the timeout its whole process group is killed.
ProcessResult run_process(const std::string& program, const ProcessOptions& options);

// The program under test: $LUVIC_TEST_PROGRAM when set (the unprivileged tier runs the tests
// on a copy that its user can reach), else the build's.
std::string luvic_program();
// The examples: $LUVIC_TEST_EXAMPLES when set, else the source tree's.
std::filesystem::path examples_directory();
// The program where any user may run it: a copy, made once per test process in a directory of
// its own under /tmp, since the build may lie where only its owner can enter (a clone in /root).
const std::string& program_for_any_user();

// A temporary directory removed with everything in it at the end of the test.
class RunDirectory {
 public:
  RunDirectory();
  // A copy of examples/: LUVIC.CFG, TSTHOST.EXE, TSTHOST.DMS, TAGLINES.TXT and LUVIC.TXT.
  static RunDirectory with_examples();
  ~RunDirectory();
  RunDirectory(RunDirectory&& other) noexcept;
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void write(std::string_view name, std::string_view bytes) const;
  void remove(std::string_view name) const;
  bool exists(std::string_view name) const;
  std::string read(std::string_view name) const;
  // Every entry's name, hidden ones included, sorted.
  std::vector<std::string> names() const;
  // The regular files (links not followed) with their bytes.
  Files files() const;

 private:
  std::filesystem::path path_;
};

// The line that follows an ending's message when there is no terminal: "luvic: FILE: REASON",
// FILE made absolute from the run's directory unless it is already.
std::string reason_line(const RunDirectory& dir, std::string_view file, std::string_view reason);

// The environment a test run starts from: PATH, TZ=UTC, a UTF-8 locale, no TERM, and the
// sanitizers' settings of the test itself.
Environment base_environment();

// A limit on how long a run may take, times $LUVIC_TEST_TIME_SCALE where the program runs slower
// than natively (under qemu-user, a 2 GiB file is read at a tenth of the speed).
std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit);

// What makes libfaketime fake the wall clock from `when` ("@2027-01-01 10:00:00") on; nothing
// when libfaketime is not installed.
std::optional<Environment> faketime_environment(std::string_view when);

struct LuvicOptions {
  std::vector<std::string> arguments{};
  std::optional<std::string> input{};
  bool input_held_open = false;
  bool output_to_closed_pipe = false;
  Environment environment{};  // added to base_environment()
  std::optional<std::uint64_t> file_size_limit{};
  WhileRunning while_running{};
  std::optional<uid_t> user{};
  std::function<void()> in_child{};
  std::chrono::milliseconds timeout{10000};
};

// base_environment() with `extra` added, as luvic is run with it.
Environment luvic_environment(const Environment& extra);

ProcessResult run_luvic(const RunDirectory& directory, const LuvicOptions& options = {});

}  // namespace luvic::e2e
