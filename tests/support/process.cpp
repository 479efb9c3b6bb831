// Running a program for a test: started in a new session, waited for with a time limit.
#include "support/process.hpp"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace luvic::test_support {

namespace fs = std::filesystem;

namespace {

// An unnamed file in /tmp, for the bytes passed to or taken from a child.
class ScratchFile {
 public:
  // The name is unlinked as soon as the file is open, so the file lives only as long as a
  // descriptor to it and nothing is left behind when a test dies. O_CLOEXEC keeps this descriptor
  // out of started programs.
  ScratchFile() {
    char name[] = "/tmp/luvic-test-io-XXXXXX";
    fd_ = mkostemp(name, O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    unlink(name);
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  // write may take only part of the bytes, hence the loop. The final seek matters because the
  // child's copy of the descriptor shares this file offset: without it the child would start
  // reading at the end.
  void write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("write to a scratch file failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    lseek(fd_, 0, SEEK_SET);
  }
  // The offset is shared with the child, which leaves it after its last write, so reading must go
  // back to the start first.
  std::string read_all() const {
    std::string bytes;
    char buffer[65536];
    lseek(fd_, 0, SEEK_SET);
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

// libfaketime, preloaded into a process, leaves a shared-memory segment and a semaphore named
// after its pid in /dev/shm, and never removes them: thousands per test run. Those of a child
// that has been waited for (so that its pid is not yet anybody else's) are removed.
void remove_faketime_leftovers(pid_t pid) {
  const std::string id = std::to_string(pid);
  unlink(("/dev/shm/faketime_shm_" + id).c_str());
  unlink(("/dev/shm/sem.faketime_sem_" + id).c_str());
}

// A forked child's peak memory counts the parent's pages up to its exec, so a run's own peak is
// measured one process further down: the test binary started again as a small wrapper that
// forks the program, waits for it and writes its ru_maxrss to the file named in the environment.
constexpr const char* kMeasureReport = "LUVIC_TEST_MEASURE_REPORT";

bool run_as_measuring_wrapper() {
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
  remove_faketime_leftovers(pid);
  write_file(report_path, std::to_string(usage.ru_maxrss));
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  signal(WTERMSIG(status), SIG_DFL);
  raise(WTERMSIG(status));
  _exit(128);
}

// Before main: a test binary started as the wrapper never becomes a test run.
[[maybe_unused]] const bool kRanAsMeasuringWrapper = run_as_measuring_wrapper();

// `program` as exec takes it: a name without a slash found in the test's PATH.
std::string executable(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  // For "/a:/b", `at` is 0, then 3, then 6, which is past the size 5 and ends the loop. The first
  // executable candidate wins.
  for (std::size_t at = 0; at <= directories.size();) {
    std::size_t end = directories.find(':', at);
    if (end == std::string::npos) end = directories.size();
    const std::string candidate = directories.substr(at, end - at) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  // execve does not search PATH, so a name not found is tried relative to the working directory,
  // and the child exits with 127 if that fails.
  return program;
}

// The program's argument and environment arrays, made before fork: after it, a test that runs
// children from several threads must not allocate.
class ExecArrays {
 public:
  ExecArrays(const std::string& program, const ProcessOptions& options,
             const std::string& memory_report) {
    // When measuring, the test binary comes first and the program second, which is the layout
    // run_as_measuring_wrapper expects.
    if (options.measure) words_.push_back(fs::read_symlink("/proc/self/exe").string());
    words_.push_back(executable(program));
    words_.insert(words_.end(), options.arguments.begin(), options.arguments.end());
    for (const auto& [name, value] : options.environment) settings_.push_back(name + "=" + value);
    if (options.measure) settings_.push_back(std::string(kMeasureReport) + "=" + memory_report);
    // Pointers are taken only once both string vectors are complete: a later push_back could move
    // the strings and leave the pointers dangling.
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    for (std::string& s : settings_) envp_.push_back(s.data());
    envp_.push_back(nullptr);
  }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> settings_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

[[noreturn]] void child(const ExecArrays& exec, const ProcessOptions& options, int in, int out,
                        int err) {
  setsid();
  // As a shell starts a program, whatever the test runner was started with (nohup ignores
  // SIGHUP): the tests of inherited dispositions set their own in in_child.
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
    signal(s, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.user && (setgroups(options.groups.size(), options.groups.data()) != 0 ||
                       setgid(*options.user) != 0 || setuid(*options.user) != 0)) {
    _exit(126);
  }
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
    struct rlimit limit {
      *options.file_size_limit, *options.file_size_limit
    };
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The session's first terminal opened becomes its controlling terminal.
  if (options.terminal && open(options.terminal->c_str(), O_RDWR) < 0) _exit(126);
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
      chdir(options.directory.c_str()) != 0) {
    _exit(127);
  }
  if (options.output_closed) close(STDOUT_FILENO);
  if (options.in_child) options.in_child();
  execve(exec.argv()[0], exec.argv(), exec.envp());
  _exit(127);
}

}  // namespace

// What start_process leaves for wait_process. It is shared by the copies of a StartedProcess, and
// the last one to go closes the scratch files and the held pipe.
struct StartedProcess::Capture {
  ScratchFile out;
  ScratchFile err;
  int held_open = -1;  // the writing end of a standard input held open
  std::string memory_report;
  std::chrono::steady_clock::time_point deadline;

  ~Capture() {
    if (held_open >= 0) close(held_open);
  }
};

// Files, pipes and exec arrays are all made before the fork; afterwards the parent only closes its
// copies of what the child took.
StartedProcess start_process(const std::string& program, const ProcessOptions& options) {
  auto capture = std::make_shared<StartedProcess::Capture>();
  std::optional<ScratchFile> input;
  int in = options.input_fd;
  // The first source given wins: input_fd, then a held pipe, then the input bytes, then /dev/null.
  if (in >= 0) {
  } else if (options.input_held_open) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    in = ends[0];
    capture->held_open = ends[1];
  } else if (options.input) {
    input.emplace();
    input->write_all(*options.input);
    in = input->fd();
  } else {
    in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  int out = options.output_fd >= 0 ? options.output_fd : capture->out.fd();
  int closed_pipe[2] = {-1, -1};
  if (options.output_to_closed_pipe) {
    if (pipe2(closed_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The reading end is closed in the parent below and by exec in the child, so the program's
    // writes find no reader.
    out = closed_pipe[1];
  }
  if (options.measure) {
    // This file keeps its name, since the wrapper opens it by path.
    char name[] = "/tmp/luvic-test-rss-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    capture->memory_report = name;
  }
  const ExecArrays exec(program, options, capture->memory_report);
  // Taken before the fork, so the time spent in while_running counts against the limit too.
  capture->deadline = std::chrono::steady_clock::now() + scaled_limit(options.timeout);
  StartedProcess started;
  started.pid = fork();
  if (started.pid < 0) throw std::runtime_error("fork failed");
  if (started.pid == 0) child(exec, options, in, out, capture->err.fd());
  // A scratch input is closed by its own destructor; closing it here as well would close the
  // descriptor twice.
  if (!input) close(in);
  if (options.output_fd >= 0) close(options.output_fd);
  if (options.output_to_closed_pipe) {
    close(closed_pipe[0]);
    close(closed_pipe[1]);
  }
  started.capture = std::move(capture);
  return started;
}

ProcessResult wait_process(const StartedProcess& started) {
  const StartedProcess::Capture& capture = *started.capture;
  ProcessResult result;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(started.pid, &status, WNOHANG);
    if (done == started.pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= capture.deadline) {
      result.timed_out = true;
      kill(-started.pid, SIGKILL);  // its session's group: a wrapper and the program too
      kill(started.pid, SIGKILL);
      while (waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  remove_faketime_leftovers(started.pid);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (!capture.memory_report.empty()) {
    result.max_rss_kb = std::atol(read_file(capture.memory_report).c_str());
    fs::remove(capture.memory_report);
  }
  result.out = capture.out.read_all();
  result.err = capture.err.read_all();
  return result;
}

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
  const StartedProcess started = start_process(program, options);
  if (options.while_running) options.while_running(started.pid);
  return wait_process(started);
}

// `command` must hold at least the program. The name is copied out before erase removes it.
ProcessResult run_command(std::vector<std::string> command, const fs::path& directory) {
  const std::string program = command.front();
  command.erase(command.begin());
  return run_process(
      program,
      {.arguments = std::move(command), .directory = directory, .environment = base_environment()});
}

std::string program_for_preload(const std::string& program, const Environment& environment) {
  const auto preload = environment.find("LD_PRELOAD");
  if (preload == environment.end() || preload->second.empty()) return program;
  const std::string twin = program + kSharedLibcSuffix;
  return access(twin.c_str(), X_OK) == 0 ? twin : program;
}

std::string luvic_program() {
  const char* program = getenv("LUVIC_TEST_PROGRAM");
  // Made absolute because the child changes directory before exec. An empty variable counts as
  // unset.
  return fs::absolute(program && *program ? program : LUVIC_BINARY).string();
}

std::string strace_program() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

fs::path examples_directory() {
  const char* examples = getenv("LUVIC_TEST_EXAMPLES");
  return examples && *examples ? examples : LUVIC_EXAMPLES;
}

namespace {

class SharedProgram {
 public:
  SharedProgram() {
    chmod(directory_.path().c_str(), 0755);
    path_ = (directory_ / "luvic").string();
    fs::copy_file(luvic_program(), path_);
    chmod(path_.c_str(), 0755);
    // Its twin for preloaded runs, beside it as beside the original.
    const std::string twin = luvic_program() + kSharedLibcSuffix;
    if (fs::exists(twin)) {
      fs::copy_file(twin, path_ + kSharedLibcSuffix);
      chmod((path_ + kSharedLibcSuffix).c_str(), 0755);
    }
  }
  const std::string& path() const { return path_; }

 private:
  ScratchDirectory directory_;
  std::string path_;
};

}  // namespace

const std::string& program_for_any_user() {
  // Built on the first call, even if several threads arrive together, and removed when the process
  // exits.
  static const SharedProgram program;
  return program.path();
}

std::string reason_line(const ScratchDirectory& dir, std::string_view file,
                        std::string_view reason) {
  const std::string where = file.starts_with('/') || file == "standard output"
                                ? std::string(file)
                                : (dir / file).string();
  return "luvic: " + where + ": " + std::string(reason) + "\n";
}

Environment base_environment() {
  Environment environment{{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                          {"TZ", "UTC"},
                          {"LANG", "C.UTF-8"},
                          {"HOME", "/tmp"}};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment[name] = value;
  }
  return environment;
}

// A scale of 3 turns 10000 ms into 30000 ms. Unset, 1, 0 or text that is no number leaves the
// limit as it is.
std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit) {
  const char* scale = getenv("LUVIC_TEST_TIME_SCALE");
  const long factor = scale ? std::atol(scale) : 1;
  return factor > 1 ? limit * factor : limit;
}

std::optional<Environment> faketime_environment(std::string_view when) {
  glob_t found{};
  std::optional<std::string> library;
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    // Copied, because globfree releases the matched paths.
    library = found.gl_pathv[0];
  }
  globfree(&found);
  if (!library) return std::nullopt;
  return Environment{{"LD_PRELOAD", *library},
                     {"FAKETIME", std::string(when)},
                     {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
}

Environment luvic_environment(const Environment& extra) {
  Environment environment = base_environment();
  for (const auto& [name, value] : extra) environment[name] = value;
  // A sanitized build must tolerate a preloaded libfaketime.
  if (environment.count("LD_PRELOAD")) {
    std::string& asan = environment["ASAN_OPTIONS"];
    // "a=1" becomes "a=1:verify_asan_link_order=0"; with no earlier settings there is no leading
    // colon.
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
  }
  return environment;
}

namespace {

ProcessOptions luvic_options(const ScratchDirectory& directory, ProcessOptions options) {
  options.directory = directory.path();
  // Only the caller's own settings are looked at, as base_environment() has no TERM.
  if (options.terminal && !options.environment.contains("TERM")) {
    options.environment["TERM"] = "xterm";
  }
  options.environment = luvic_environment(options.environment);
  return options;
}

std::string luvic_for(const ProcessOptions& options) {
  return program_for_preload(options.user ? program_for_any_user() : luvic_program(),
                             options.environment);
}

}  // namespace

StartedProcess start_luvic(const ScratchDirectory& directory, ProcessOptions options) {
  return start_process(luvic_for(options), luvic_options(directory, std::move(options)));
}

ProcessResult run_luvic(const ScratchDirectory& directory, const ProcessOptions& options) {
  return run_process(luvic_for(options), luvic_options(directory, options));
}

}  // namespace luvic::test_support
