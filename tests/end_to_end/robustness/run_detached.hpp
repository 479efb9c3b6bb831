// Runs build/luvic detached, as a scheduler would: a new session with no controlling terminal,
// standard input from a file, a pipe or /dev/null, and a time limit. Also a scratch directory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end/luvic_run.hpp"

namespace luvic::robustness {

namespace fs = std::filesystem;

struct Detached {
  pid_t pid = -1;
  fs::path memory_report;  // where the wrapper writes the run's peak memory, when measured
  fs::path stdout_path;
  fs::path stderr_path;
};

struct Finished {
  bool exited = false;  // by itself, not by a signal
  int status = -1;      // its exit status when it exited
  bool timed_out = false;
  long max_rss_kb = 0;  // luvic's own peak memory, when measured
  double seconds = 0;
  std::string out;
  std::string err;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A forked child's peak memory counts the parent's pages up to its exec, so a run's own peak is
// measured one process further down: the test binary started again as a small wrapper that
// forks luvic, waits for it and writes its ru_maxrss to the file named in the environment.
inline constexpr const char* kMeasureReport = "LUVIC_ROBUST_MEASURE_REPORT";

inline bool run_as_measuring_wrapper() {
  const char* report = std::getenv(kMeasureReport);
  if (report == nullptr) return false;
  const std::string report_path = report;
  unsetenv(kMeasureReport);
  std::string cmdline = read_file("/proc/self/cmdline");
  std::vector<std::string> arguments;
  for (std::size_t at = 0; at < cmdline.size();) {
    std::size_t end = cmdline.find('\0', at);
    if (end == std::string::npos) end = cmdline.size();
    arguments.push_back(cmdline.substr(at, end - at));
    at = end + 1;
  }
  std::vector<char*> argv;
  for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  write_file(report_path, std::to_string(usage.ru_maxrss));
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  signal(WTERMSIG(status), SIG_DFL);
  raise(WTERMSIG(status));
  _exit(128);
}

// Before main: a test binary started as the wrapper never becomes a test run.
inline const bool kRanAsMeasuringWrapper = run_as_measuring_wrapper();

// How a run is started. `stdin_fd` and `stdout_fd` (closed by start_detached) replace
// /dev/null and a file beside the directory. With `terminal` (a pseudo-terminal's name) that
// terminal becomes its controlling terminal, with TERM=xterm. With `measure` it runs under the
// wrapper, which then has the pid, and its own peak memory is kept. A `file_size_limit` makes
// writes past that size fail (SIGXFSZ ignored), as on a full disk.
struct StartOptions {
  int stdin_fd = -1;
  int stdout_fd = -1;
  const char* terminal = nullptr;
  const char* term = "xterm";  // TERM, with a terminal
  bool close_stdout = false;   // standard output closed, as `luvic >&-` leaves it
  bool measure = false;
  rlim_t file_size_limit = 0;
};

// Starts luvic in `directory` with `arguments`; its errors go to a file beside the directory.
inline Detached start_detached(const fs::path& directory, const std::vector<std::string>& arguments,
                               StartOptions options = {}) {
  static int serial = 0;
  Detached run;
  const std::string stem = directory.string() + ".run" + std::to_string(++serial);
  run.stdout_path = stem + ".out";
  run.stderr_path = stem + ".err";
  std::vector<std::string> argv_storage{e2e::luvic_program()};
  if (options.measure) {
    run.memory_report = stem + ".rss";
    argv_storage.insert(argv_storage.begin(), fs::read_symlink("/proc/self/exe").string());
  }
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  run.pid = fork();
  if (run.pid == 0) {
    setsid();
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test runner ignores
    if (options.file_size_limit > 0) {
      struct rlimit limit {
        options.file_size_limit, options.file_size_limit
      };
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    }
    if (options.terminal != nullptr) {
      if (open(options.terminal, O_RDWR) < 0) _exit(126);  // the session's first terminal: its own
      setenv("TERM", options.term, 1);
    }
    int in = options.stdin_fd >= 0 ? options.stdin_fd : open("/dev/null", O_RDONLY);
    int out = options.stdout_fd >= 0
                  ? options.stdout_fd
                  : open(run.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(run.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.close_stdout) close(1);
    if (options.measure) setenv(kMeasureReport, run.memory_report.c_str(), 1);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (options.stdin_fd >= 0) close(options.stdin_fd);
  if (options.stdout_fd >= 0) close(options.stdout_fd);
  return run;
}

// Waits for the run, killing it after `limit`; gives how it ended and its peak memory.
inline Finished wait_detached(const Detached& run,
                              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  Finished result;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(run.pid, &status, WNOHANG, &usage);
    if (done == run.pid) break;
    if (std::chrono::steady_clock::now() - start > e2e::scaled_limit(limit)) {
      kill(-run.pid, SIGKILL);  // its session's group: the wrapper and luvic
      wait4(run.pid, &status, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.exited = WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!run.memory_report.empty()) {
    result.max_rss_kb = std::atol(read_file(run.memory_report).c_str());
    fs::remove(run.memory_report);
  }
  result.out = read_file(run.stdout_path);
  result.err = read_file(run.stderr_path);
  fs::remove(run.stdout_path);
  fs::remove(run.stderr_path);
  return result;
}

inline Finished run_detached(const fs::path& directory, const std::vector<std::string>& arguments,
                             StartOptions options = {}) {
  return wait_detached(start_detached(directory, arguments, options));
}

// A fresh directory holding a copy of examples/, removed again at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(bool with_examples = true) {
    char pattern[] = "/tmp/luvic-robust-XXXXXX";
    path_ = mkdtemp(pattern);
    if (with_examples) {
      fs::copy(e2e::examples_directory(), path_, fs::copy_options::recursive);
      // The time, the date and the tagline differ from run to run: a template without them.
      write_file(path_ / "LUVIC.TXT", "Messages: $A\r\nMail for: $P\r\nThe end.\r\n");
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
    // The output and error files of runs started here and not waited for by wait_detached.
    const std::string runs = path_.filename().string() + ".run";
    for (const fs::directory_entry& entry : fs::directory_iterator(path_.parent_path(), ignored)) {
      if (entry.path().filename().string().rfind(runs, 0) == 0) fs::remove(entry.path(), ignored);
    }
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// What a directory holds: each entry's name with its contents, or its link target, or "<dir>".
inline std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& directory) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    std::string what;
    if (entry.is_symlink()) {
      what = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      what = "<dir>";
    } else if (entry.file_size() > 64 * 1024 * 1024) {
      what = "<" + std::to_string(entry.file_size()) + " bytes>";  // too big to compare whole
    } else {
      what = read_file(entry.path());
    }
    entries.emplace_back(name, what);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace luvic::robustness
