// A run under what the system may do to it: every signal that ends a process, a signal inherited
// as ignored, SIGKILL, a file size limit with SIGXFSZ left as it was, too little memory, a FIFO
// nobody reads, standard output that is the template itself. Each ends with status 0 (but
// SIGKILL), the old output whole or a complete new one, and nothing left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "end_to_end/output_fixture.hpp"
#include "end_to_end/program_texts.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit
namespace {

namespace fs = std::filesystem;
using test_support::kProgramHasLinuxExtras;
using test_support::output_stage;
using test_support::OutputStage;
using test_support::stray_entries;
using test_support::wait_for_output_stage;

bool still_running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

class EndingSignal : public testing::TestWithParam<int> {};

// Blocked reading its template from standard input, with its new output begun.
TEST_P(EndingSignal, EndsWithStatusZeroAndLeavesTheOldOutput) {
  ScratchDirectory dir = prepared();
  bool began = false;
  auto interrupt = [&](pid_t pid) {
    began = wait_for_output_stage(pid, dir.path());
    kill(pid, GetParam());
  };
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-i:"}, .input_held_open = true, .while_running = interrupt});
  EXPECT_TRUE(began);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
}

const int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifndef LUVIC_SANITIZED  // a sanitized build leaves SIGABRT to the sanitizers
                              SIGABRT
#endif
};

INSTANTIATE_TEST_SUITE_P(Each, EndingSignal, testing::ValuesIn(kEndingSignals),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Started by nohup or a scheduler that ignores SIGHUP: the run does not end on it.
TEST(InheritedSignals, IgnoredHangUpStaysIgnored) {
  ScratchDirectory dir = prepared();
  bool survived = false;
  auto hang_up = [&](pid_t pid) {
    ASSERT_TRUE(wait_for_output_stage(pid, dir.path()));
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    survived = still_running(pid);
    kill(pid, SIGTERM);
  };
  ProcessResult run = run_luvic(dir, {.arguments = {"-i:"},
                                      .input_held_open = true,
                                      .while_running = hang_up,
                                      .in_child = [] { signal(SIGHUP, SIG_IGN); }});
  EXPECT_TRUE(survived);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
}

// Nothing can catch SIGKILL: the new output is an unnamed file, gone with the process. Built
// without the Linux extras it has a name, which stays, readable by no one the output itself does
// not let read it, until the next run removes it.
TEST(KilledRun, LeavesNoTemporaryFile) {
  ScratchDirectory dir = prepared();
  OutputStage stage = OutputStage::none;
  auto kill_it = [&](pid_t pid) {
    ASSERT_TRUE(wait_for_output_stage(pid, dir.path()));
    stage = output_stage(pid, dir.path());
    kill(pid, SIGKILL);
  };
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-i:"}, .input_held_open = true, .while_running = kill_it});
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  if (kProgramHasLinuxExtras) {
    EXPECT_EQ(stage, OutputStage::unnamed) << "the new output had a name while it was made";
    EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(stage, OutputStage::named);
  const std::vector<std::string> left = stray_entries(dir.path());
  ASSERT_EQ(left.size(), 1u);
  struct stat st {};
  ASSERT_EQ(lstat((dir / left[0]).c_str(), &st), 0);
  struct stat output {};
  ASSERT_EQ(stat((dir / "TSTLUVIC.TXT").c_str(), &output), 0);
  EXPECT_EQ(st.st_mode & 0077 & ~output.st_mode, 0u) << left[0] << " may be read by others";
  ProcessResult next = run_luvic(dir);
  EXPECT_EQ(next.exit_status, 0);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{}) << "the next run left it";
}

// A file size limit from the shell (ulimit -f) with SIGXFSZ at its default, which would end the
// process: the write fails instead, and the run ends as on a full disk.
TEST(FileSizeLimit, WithTheSignalAtItsDefaultIsTheIoError) {
  ScratchDirectory dir = prepared();
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "A line of the template that is long enough, $A\r\n";
  dir.write("LUVIC.TXT", big);
  ProcessResult run = run_luvic(dir, {.in_child = [] {
                                  signal(SIGXFSZ, SIG_DFL);
                                  struct rlimit limit {
                                    4096, 4096
                                  };
                                  setrlimit(RLIMIT_FSIZE, &limit);
                                }});
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "TSTLUVIC.TXT", "File too large"));
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Every address space limit from too small to start at all to enough: a run that starts ends
// with status 0, the old output or the whole new one, and nothing left behind.
TEST(MemoryLimit, EveryLimitEndsSoundly) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs a vast address space";
  int started = 0;
  for (rlim_t kib = 1024; kib <= 12 * 1024; kib += 256) {
    SCOPED_TRACE("RLIMIT_AS " + std::to_string(kib) + " KiB");
    ScratchDirectory dir = prepared();
    ProcessResult run = run_luvic(dir, {.in_child = [kib] {
                                    struct rlimit limit {
                                      kib * 1024, kib * 1024
                                    };
                                    setrlimit(RLIMIT_AS, &limit);
                                  }});
    // Below some size the loader cannot map the C library or its thread data (a program linked
    // whole says so in its own words, "Fatal glibc error: Cannot allocate TLS block"), or a program
    // linked whole cannot set up its first thread and faults there: the program never started
    // (once it runs, its own handler ends a fault with status 0, so a death by SIGSEGV with
    // nothing written comes from before that).
    const bool loader_failed =
        run.exit_status == 127 && (run.err.find("loading shared libraries") != std::string::npos ||
                                   run.err.find("cannot allocate TLS") != std::string::npos ||
                                   run.err.find("Cannot allocate TLS") != std::string::npos);
    const bool faulted_before_start =
        run.signal == SIGSEGV && run.err.empty() && dir.read("TSTLUVIC.TXT") == kPrevious;
    if (loader_failed || faulted_before_start) {
      EXPECT_EQ(started, 0) << "failed to start after a smaller limit let it start";
      continue;
    }
    ++started;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0);
    const std::string output = dir.read("TSTLUVIC.TXT");
    EXPECT_TRUE(output == kPrevious || output == kExpanded) << output;
    EXPECT_EQ(run.err.starts_with(kIoErrorLines), output == kPrevious) << run.err;
    EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
  }
  EXPECT_GT(started, 0);
}

// Opening a FIFO for writing waits for a reader; the run does not wait, it reports.
TEST(SpecialOutputs, FifoWithoutAReaderIsTheIoErrorAtOnce) {
  ScratchDirectory dir = prepared();
  ASSERT_EQ(mkfifo((dir / "NEWS.FIFO").c_str(), 0644), 0);
  ProcessResult run =
      run_luvic(dir, {.arguments = {"-O:NEWS.FIFO"}, .timeout = std::chrono::milliseconds(5000)});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "NEWS.FIFO", "No process reads this FIFO"));
}

// `luvic -O: >> LUVIC.TXT` would read its own output for ever.
TEST(SpecialOutputs, StandardOutputThatIsTheTemplateIsTheIoError) {
  ScratchDirectory dir = prepared();
  const std::string template_path = (dir / "LUVIC.TXT").string();
  ProcessResult run = run_luvic(dir, {.arguments = {"-O:"},
                                      .in_child =
                                          [&template_path] {
                                            int fd =
                                                open(template_path.c_str(), O_WRONLY | O_APPEND);
                                            dup2(fd, STDOUT_FILENO);
                                          },
                                      .timeout = std::chrono::milliseconds(5000)});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, io_error(dir, "standard output", "Standard output is the template itself"));
  EXPECT_EQ(dir.read("LUVIC.TXT"), kTemplate);
}

// /dev/stdout is a link to whatever standard output is: here a file that has no name left, and
// a pipe.
TEST(SpecialOutputs, StandardOutputByItsDeviceName) {
  ScratchDirectory dir = prepared();
  ProcessResult run = run_luvic(dir, {.arguments = {"-O:/dev/stdout"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kExpanded);
  EXPECT_EQ(dir.read("TSTLUVIC.TXT"), kPrevious);
  ProcessResult piped =
      run_luvic(dir, {.arguments = {"-O:/dev/stdout"}, .output_to_closed_pipe = true});
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(piped.err.substr(0, kIoErrorLines.size()), kIoErrorLines) << "the reader had gone";
}

// While the run waits for its template, the directory shows no new name, and the output's
// permissions at the end are the old file's.
TEST(PrivateOutput, NoOtherUserCanReadTheNewTextWhileItIsMade) {
  ScratchDirectory dir = prepared();
  chmod((dir / "TSTLUVIC.TXT").c_str(), 0600);
  const std::vector<std::string> before = dir.names();
  std::vector<std::string> during;
  auto look = [&](pid_t pid) {
    ASSERT_TRUE(wait_for_output_stage(pid, dir.path()));
    during = dir.names();
    for (const std::string& name : stray_entries(dir.path())) {
      struct stat st {};
      lstat((dir / name).c_str(), &st);
      EXPECT_EQ(st.st_mode & 077, 0u) << name << " may be read by others";
      // Built without unnamed files, the new output's one temporary name is expected.
      if (!kProgramHasLinuxExtras) std::erase(during, name);
    }
    kill(pid, SIGTERM);
  };
  run_luvic(dir, {.arguments = {"-i:"}, .input_held_open = true, .while_running = look});
  EXPECT_EQ(during, before);
}

}  // namespace
}  // namespace luvic::e2e
