// Running a program in a fresh directory for the end-to-end tests.
#include "end_to_end/luvic_run.hpp"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace luvic::e2e {

namespace fs = std::filesystem;

namespace {

// An unnamed file in /tmp, for the bytes passed to or taken from a child.
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/luvic-e2e-io-XXXXXX";
    // Close-on-exec keeps this descriptor out of programs that other threads start meanwhile. The
    // child's copies made with dup2 do not carry the flag and so survive its exec.
    fd_ = mkostemp(name, O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    // With the name gone, the file lives only as long as a descriptor is open on it, so nothing is
    // left in /tmp even if the test crashes.
    unlink(name);
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  void write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      // write may take fewer bytes than it was offered; the loop sends the rest again from where
      // it stopped.
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("write to a scratch file failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The child inherits this file offset along with the descriptor. Without the rewind it would
    // start at the end and see empty input.
    lseek(fd_, 0, SEEK_SET);
  }
  std::string read_all() const {
    std::string bytes;
    char buffer[65536];
    // The child's writes moved the shared offset: after 20 bytes of output it stands at 20, and a
    // read from there would find nothing.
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

// A file that cannot be opened gives an empty string, just as an empty file does; a test that must
// tell them apart asks exists() as well.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The program's argument and environment arrays, made before fork: after it, a test that runs
// children from several threads must not allocate.
class ExecArrays {
 public:
  ExecArrays(const std::string& program, const ProcessOptions& options) {
    words_.push_back(program);
    words_.insert(words_.end(), options.arguments.begin(), options.arguments.end());
    for (const auto& [name, value] : options.environment) settings_.push_back(name + "=" + value);
    // Pointers are taken only once words_ is complete, since a growing vector moves its strings
    // and short ones carry their bytes with them. The same holds for settings_ below. The object
    // must live until the exec.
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
  // The new session also makes the child leader of a process group whose number is its pid, which
  // is what lets run_process kill the whole group with -pid.
  setsid();
  // As a shell starts a program, whatever the test runner was started with (nohup ignores
  // SIGHUP): the tests of inherited dispositions set their own in in_child.
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
    signal(s, SIG_DFL);
  }
  // The signal mask passes through both fork and exec, so a signal blocked in the calling thread
  // would otherwise stay blocked in the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.user &&
      (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0)) {
    _exit(126);
  }
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
    // Soft and hard limit are equal, so an unprivileged program cannot raise its limit again.
    struct rlimit limit {
      *options.file_size_limit, *options.file_size_limit
    };
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The directory is entered after the change of user, so that user needs search permission on it;
  // otherwise the run ends with status 127.
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
      chdir(options.directory.c_str()) != 0) {
    _exit(127);
  }
  if (options.in_child) options.in_child();
  execve(exec.argv()[0], exec.argv(), exec.envp());
  // Reached only when execve fails. _exit skips the exit handlers and static destructors copied
  // from the test process, which would flush its buffers twice and delete the shared program copy.
  _exit(127);
}

}  // namespace

ProcessResult run_process(const std::string& program, const ProcessOptions& options) {
  // Output goes to files rather than pipes, so a child that writes a lot never blocks on a full
  // pipe and everything can be read after it has ended.
  ScratchFile out;
  ScratchFile err;
  std::optional<ScratchFile> input;
  int in = -1;
  int held_open = -1;
  // This is tested first, so it wins when input is set too. The write end stays in this process
  // and nothing is written to it.
  if (options.input_held_open) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    in = ends[0];
    held_open = ends[1];
  } else if (options.input) {
    input.emplace();
    input->write_all(*options.input);
    in = input->fd();
  } else {
    in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  int out_fd = out.fd();
  int closed_pipe[2] = {-1, -1};
  if (options.output_to_closed_pipe) {
    if (pipe2(closed_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    out_fd = closed_pipe[1];
  }
  const ExecArrays exec(program, options);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) child(exec, options, in, out_fd, err.fd());
  // A ScratchFile closes its own descriptor; closing it here as well might hit one that another
  // thread had just been given under the same number.
  if (!options.input) close(in);
  // The child needed the write end for its standard output, so both ends close only after the
  // fork. Once no read end is left, a write raises SIGPIPE or, with that ignored, fails with
  // EPIPE.
  if (options.output_to_closed_pipe) {
    close(closed_pipe[0]);
    close(closed_pipe[1]);
  }
  // The child has not been waited for yet, so its pid cannot have been reused even if it has
  // already ended. The deadline is set afterwards: time spent in here does not count against the
  // timeout.
  if (options.while_running) options.while_running(pid);

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + scaled_limit(options.timeout);
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child runs; the loop then sleeps 2 ms and looks
    // again until the deadline.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      // The group exists only once the child has reached setsid, so the child is also killed by
      // its own pid.
      kill(pid, SIGKILL);
      // The killed child must still be reaped, both to leave no zombie and to fill in status: a
      // timed-out run normally reports SIGKILL as its signal and -1 as its exit status.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Closed only now, so the child never met the end of its input.
  if (held_open >= 0) close(held_open);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = out.read_all();
  result.err = err.read_all();
  return result;
}

std::string luvic_program() {
  const char* program = getenv("LUVIC_TEST_PROGRAM");
  // The path is made absolute because the child changes directory before execve, where a relative
  // one would no longer lead to the program. An empty variable counts as unset.
  return fs::absolute(program && *program ? program : LUVIC_BINARY).string();
}

fs::path examples_directory() {
  const char* examples = getenv("LUVIC_TEST_EXAMPLES");
  return examples && *examples ? examples : LUVIC_EXAMPLES;
}

namespace {

class SharedProgram {
 public:
  SharedProgram() {
    char name[] = "/tmp/luvic-e2e-program-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = name;
    // mkdtemp makes the directory for its owner alone (0700); other users need to search it to
    // reach the program.
    chmod(name, 0755);
    path_ = (directory_ / "luvic").string();
    fs::copy_file(luvic_program(), path_);
    chmod(path_.c_str(), 0755);
  }
  ~SharedProgram() {
    // An exception leaving a destructor would end the test process, so a failed removal is passed
    // over.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  fs::path directory_;
  std::string path_;
};

}  // namespace

const std::string& program_for_any_user() {
  // A local static is built on the first call, once even if several threads arrive together, and
  // destroyed when the test process exits.
  static const SharedProgram program;
  return program.path();
}

// The directory starts with mode 0700, so a run as another user needs the test to widen it first.
RunDirectory::RunDirectory() {
  char name[] = "/tmp/luvic-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

RunDirectory RunDirectory::with_examples() {
  RunDirectory directory;
  for (const fs::directory_entry& entry : fs::directory_iterator(examples_directory())) {
    // copy_file takes regular files only: a subdirectory among the examples would make it throw.
    fs::copy_file(entry.path(), directory.path_ / entry.path().filename());
  }
  return directory;
}

RunDirectory::~RunDirectory() {
  // An empty path marks a directory that was moved from; its new owner does the removal.
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may leave entries without write permission; removal needs it on directories.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Permissions are added before increment goes down into the directory, so even one with mode 0
    // can be listed. Links are left out because the change would reach their targets, perhaps
    // outside this directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

RunDirectory::RunDirectory(RunDirectory&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path has no promised value, so it is emptied explicitly for the destructor's
  // test.
  other.path_.clear();
}

void RunDirectory::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

// A name that is not there is no error, but a directory with entries in it throws.
void RunDirectory::remove(std::string_view name) const { fs::remove(path_ / name); }

bool RunDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  // The link itself is looked at, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

std::string RunDirectory::read(std::string_view name) const { return read_whole(path_ / name); }

std::vector<std::string> RunDirectory::names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

Files RunDirectory::files() const {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[entry.path().filename().string()] = read_whole(entry.path());
    }
  }
  return files;
}

// For example, TSTLUVIC.TXT with "File too large" in /tmp/luvic-e2e-ab gives "luvic:
// /tmp/luvic-e2e-ab/TSTLUVIC.TXT: File too large" and a newline, while /dev/full stays as it is.
std::string reason_line(const RunDirectory& dir, std::string_view file, std::string_view reason) {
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
    // The child gets no other environment than this map, so the sanitizer settings must be carried
    // over by hand. An unset one stays absent rather than becoming empty.
    if (const char* value = getenv(name)) environment[name] = value;
  }
  return environment;
}

std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit) {
  const char* scale = getenv("LUVIC_TEST_TIME_SCALE");
  // atol gives 0 for text that is no number, and a factor below 2 leaves the limit alone. With a
  // scale of 10, 10000 ms become 100000 ms.
  const long factor = scale ? std::atol(scale) : 1;
  return factor > 1 ? limit * factor : limit;
}

std::optional<Environment> faketime_environment(std::string_view when) {
  glob_t found{};
  std::optional<std::string> library;
  // The star stands for the architecture's library directory, such as x86_64-linux-gnu; with
  // several matches the first in sorted order is used.
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    library = found.gl_pathv[0];
  }
  globfree(&found);
  if (!library) return std::nullopt;
  // The monotonic clock stays real, so that sleeps and timeouts in the program keep their true
  // length.
  return Environment{{"LD_PRELOAD", *library},
                     {"FAKETIME", std::string(when)},
                     {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
}

Environment luvic_environment(const Environment& extra) {
  Environment environment = base_environment();
  // On a name in both, the caller's value replaces the base one.
  for (const auto& [name, value] : extra) environment[name] = value;
  // A sanitized build must tolerate a preloaded libfaketime.
  if (environment.count("LD_PRELOAD")) {
    // Indexing creates an empty entry when there is none. "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0"; an empty value gets the option without the colon.
    // AddressSanitizer otherwise refuses to start when another library is loaded ahead of its
    // runtime.
    std::string& asan = environment["ASAN_OPTIONS"];
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
  }
  return environment;
}

ProcessResult run_luvic(const RunDirectory& directory, const LuvicOptions& options) {
  ProcessOptions process;
  process.arguments = options.arguments;
  process.directory = directory.path();
  process.input = options.input;
  process.input_held_open = options.input_held_open;
  process.output_to_closed_pipe = options.output_to_closed_pipe;
  process.file_size_limit = options.file_size_limit;
  process.while_running = options.while_running;
  process.user = options.user;
  process.in_child = options.in_child;
  process.environment = luvic_environment(options.environment);
  process.timeout = options.timeout;
  // Another user may be unable to reach the build, so such a run takes the shared copy. It is made
  // here in the parent, before any privileges are dropped.
  return run_process(options.user ? program_for_any_user() : luvic_program(), process);
}

}  // namespace luvic::e2e
