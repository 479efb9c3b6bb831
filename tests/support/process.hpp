// Runs a program for a test (luvic, tmux, Wine, cmake): in a directory, in a new session with no
// controlling terminal unless one is given, its output and status collected; waited for at once
// or started and waited for later.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"

namespace luvic::test_support {

using Environment = std::map<std::string, std::string>;

struct ProcessResult {
  int exit_status = -1;  // -1 when the process did not exit by itself
  int signal = 0;        // the signal that ended it, 0 if none
  bool timed_out = false;
  long max_rss_kb = 0;  // the program's own peak memory, when measured
  std::string out;
  std::string err;

  bool exited() const { return exit_status >= 0; }
};

// What a test does while the child runs (it may signal it); the child is waited for afterwards.
using WhileRunning = std::function<void(pid_t)>;

struct ProcessOptions {
  std::vector<std::string> arguments{};  // without the program's own name
  std::filesystem::path directory{};     // the working directory (run_luvic: its own)
  std::optional<std::string> input{};    // standard input's bytes; none: /dev/null
  // A descriptor to be standard input instead (closed in the test by the start).
  int input_fd = -1;
  // Standard input a pipe that stays open and empty until the child ends (input is ignored).
  bool input_held_open = false;
  // A descriptor to be standard output instead of the captured file (closed by the start).
  int output_fd = -1;
  // Standard output a pipe whose reader has gone (out stays empty).
  bool output_to_closed_pipe = false;
  bool output_closed = false;  // standard output closed, as `luvic >&-` leaves it
  // A pseudo-terminal's name: the session's controlling terminal (run_luvic: TERM=xterm unless
  // the environment sets it).
  std::optional<std::string> terminal{};
  // The child's whole environment (run_luvic: added to base_environment()).
  Environment environment{};
  // RLIMIT_FSIZE for the child, with SIGXFSZ ignored: writes past it fail with EFBIG.
  std::optional<std::uint64_t> file_size_limit{};
  WhileRunning while_running{};  // run_process only
  // Run as this user and group (the test must be root); none: as the test.
  std::optional<uid_t> user{};
  // With `user`: the supplementary groups it runs in (none unless given).
  std::vector<gid_t> groups{};
  // Called in the child just before the program starts, its descriptors in place: to ignore a
  // signal, set a limit or close a descriptor. Only system calls: the test may have threads.
  std::function<void()> in_child{};
  // Keep the program's own peak memory (max_rss_kb), measured by a wrapper that then has the pid.
  bool measure = false;
  // From the start: then its whole process group is killed.
  std::chrono::milliseconds timeout{10000};
};

// A child started and not yet waited for.
struct StartedProcess {
  struct Capture;
  pid_t pid = -1;
  std::shared_ptr<const Capture> capture;  // its output and what the wait needs
};

// Starts `program` (found in PATH when it has no slash) as `options` say.
StartedProcess start_process(const std::string& program, const ProcessOptions& options);
// Waits for the child until the start's timeout; how it ended and what it wrote.
ProcessResult wait_process(const StartedProcess& started);
// Starts, runs options.while_running, then waits.
ProcessResult run_process(const std::string& program, const ProcessOptions& options);

// `command` (its program, then the arguments) in `directory`, with base_environment().
ProcessResult run_command(std::vector<std::string> command, const std::filesystem::path& directory);

// Beside a program linked whole, its twin with the C library shared ("luvic_shared_libc"): a
// library preloaded into a run (libfaketime's clock) reaches only the twin.
inline constexpr const char* kSharedLibcSuffix = "_shared_libc";
// `program`, or its twin where `environment` preloads a library and the twin is there.
std::string program_for_preload(const std::string& program, const Environment& environment);

// The program under test: $LUVIC_TEST_PROGRAM when set (the unprivileged tier runs the tests
// on a copy that its user can reach), else the build's.
std::string luvic_program();
// strace, to inject faults and delays into a run's system calls; empty where it is not installed.
std::string strace_program();
// The examples: $LUVIC_TEST_EXAMPLES when set, else the source tree's.
std::filesystem::path examples_directory();
// The program where any user may run it: a copy, made once per test process in a directory of
// its own under /tmp, since the build may lie where only its owner can enter (a clone in /root).
const std::string& program_for_any_user();

// The environment a test run starts from: PATH, TZ=UTC, a UTF-8 locale, no TERM, and the
// sanitizers' settings of the test itself.
Environment base_environment();

// A limit on how long a run may take, times $LUVIC_TEST_TIME_SCALE where the program runs slower
// than natively (under qemu-user, a 2 GiB file is read at a tenth of the speed).
std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit);

// What makes libfaketime fake the wall clock from `when` ("@2027-01-01 10:00:00") on; nothing
// when libfaketime is not installed.
std::optional<Environment> faketime_environment(std::string_view when);

// base_environment() with `extra` added, as luvic is run with it.
Environment luvic_environment(const Environment& extra);

// luvic in `directory` (options.directory is not read), its environment options.environment
// added to base_environment(); as options.user, a copy that user can run.
StartedProcess start_luvic(const ScratchDirectory& directory, ProcessOptions options = {});
ProcessResult run_luvic(const ScratchDirectory& directory, const ProcessOptions& options = {});

// The line that follows an ending's message when there is no terminal: "luvic: FILE: REASON",
// FILE made absolute from the run's directory unless it is already.
std::string reason_line(const ScratchDirectory& dir, std::string_view file,
                        std::string_view reason);

}  // namespace luvic::test_support
