// An interrupted run, caught waiting for its template on standard input: it ends with status 0,
// removes its temporary output, keeps the previous output and resets the terminal's colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/case_name.hpp"
#include "support/output_stage.hpp"
#include "support/process.hpp"

namespace luvic::robustness {

namespace fs = std::filesystem;
using namespace luvic::test_support;  // the test kit
namespace {

const std::string kOldOutput = "the previous output\r\n";

using luvic::test_support::holds_output_stage;
using luvic::test_support::stray_entries;
using luvic::test_support::wait_for_output_stage;

class Interrupt : public testing::TestWithParam<int> {};

TEST_P(Interrupt, WhileReadingTheTemplateKeepsThePreviousOutput) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);  // no other run may hold its ends
  StartedProcess run = start_luvic(dir, {.arguments = {"-I:"}, .input_fd = pipe_ends[0]});
  const std::string typed = "a first line $A\r\n";
  ASSERT_EQ(write(pipe_ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  // With its output begun, the run is reading standard input.
  ASSERT_TRUE(wait_for_output_stage(run.pid, dir.path()));
  kill(run.pid, GetParam());
  ProcessResult finished = wait_process(run);
  close(pipe_ends[1]);

  EXPECT_FALSE(finished.timed_out);
  EXPECT_TRUE(finished.exited());
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir / "TSTLUVIC.TXT"), kOldOutput);
}

// A pseudo-terminal for a run to take as its controlling terminal; what the run writes there is
// drained into `shown`, so that it never waits on a full terminal.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) name_ = ptsname(master_);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ready() const { return !name_.empty(); }
  const char* name() const { return name_.c_str(); }
  void drain(int wait_ms) {
    struct pollfd ready {
      master_, POLLIN, 0
    };
    char bytes[65536];
    while (poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN)) {
      ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) break;
      shown.append(bytes, static_cast<std::size_t>(n));
    }
  }
  // Drains until `done` holds, for up to five seconds.
  template <typename Done>
  bool drain_until(Done done) {
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      drain(2);
    }
    return done();
  }

  // Drains until the child `pid` has ended (and is reaped), and a little after.
  void drain_until_ended(pid_t pid) {
    drain_until([&] {
      int status = 0;
      return waitpid(pid, &status, WNOHANG) != 0;
    });
    drain(50);
  }

  std::string shown;

 private:
  int master_ = -1;
  std::string name_;
};

TEST_P(Interrupt, AfterPaintingResetsTheTerminalColours) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);  // no other run may hold its ends
  StartedProcess run = start_luvic(
      dir, {.arguments = {"-I:"}, .input_fd = pipe_ends[0], .terminal = terminal.name()});

  ASSERT_TRUE(terminal.drain_until([&] { return holds_output_stage(run.pid, dir.path()); }));
  terminal.drain(50);
  ASSERT_NE(terminal.shown.find("\x1b[2J"), std::string::npos) << "the screen was not painted";
  kill(run.pid, GetParam());
  ProcessResult finished = wait_process(run);
  terminal.drain(50);
  close(pipe_ends[1]);

  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir / "TSTLUVIC.TXT"), kOldOutput);
  const std::string kReset = "\x1b[0m";
  ASSERT_GE(terminal.shown.size(), kReset.size());
  EXPECT_EQ(terminal.shown.substr(terminal.shown.size() - kReset.size()), kReset)
      << "colours left set";
}

// On a terminal that takes no escape sequences, an interrupt during the tone's wait leaves the
// plain lines of that ending on standard error, and nothing but the bell on the terminal.
TEST_P(Interrupt, DuringTheToneOnADumbTerminalLeavesThePlainLines) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  fs::remove(dir / "LUVIC.TXT");
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  StartedProcess run =
      start_luvic(dir, {.terminal = terminal.name(), .environment = {{"TERM", "dumb"}}});
  ASSERT_TRUE(terminal.drain_until([&] { return terminal.shown.find('\a') != std::string::npos; }))
      << "no tone";
  kill(run.pid, GetParam());
  ProcessResult finished = wait_process(run);
  terminal.drain(50);

  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_NE(finished.err.find("Inputfile  : LUVIC.TXT NOT found!!!\n"), std::string::npos)
      << finished.err;
  EXPECT_EQ(terminal.shown.find('\x1b'), std::string::npos) << "an escape sequence was written";
}

// The real-time signals and SIGSTKFLT end a process too, and are caught as the others are.
INSTANTIATE_TEST_SUITE_P(EachSignal, Interrupt,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGSTKFLT, SIGRTMIN + 3,
                                         SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                           if (info.param >= SIGRTMIN) {
                             return "RT" + std::to_string(info.param - SIGRTMIN);
                           }
                           return std::string(sigabbrev_np(info.param));
                         });

// With standard output closed, the terminal opened later must not take its number: what is meant
// for standard output (here the whole output file, -O:) never reaches the terminal.
TEST(ClosedStandardOutput, NothingMeantForItReachesTheTerminal) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  StartedProcess run = start_luvic(dir, {.arguments = {"-O:"},
                                         .output_closed = true,
                                         .terminal = terminal.name(),
                                         .environment = {{"TERM", "dumb"}}});
  terminal.drain_until_ended(run.pid);
  EXPECT_EQ(terminal.shown.find("Messages:"), std::string::npos) << terminal.shown;
}

// The output written to a terminal cannot drive it, whether the terminal is standard output or
// opened by its name: a tagline's escape sequences arrive as the screen's glyphs for their
// control bytes.
enum class TerminalNamed { standard_output, controlling, device, link };

struct TerminalOutputCase {
  const char* name;
  TerminalNamed named;
};

const TerminalOutputCase kTerminalOutputCases[] = {
    {"StandardOutput", TerminalNamed::standard_output},
    {"DevTty", TerminalNamed::controlling},
    {"DevPts", TerminalNamed::device},
    {"LinkToTheDevice", TerminalNamed::link},
};

class TerminalOutput : public testing::TestWithParam<TerminalOutputCase> {};

TEST_P(TerminalOutput, ControlBytesReachTheTerminalAsGlyphs) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  write_file(dir / "LUVIC.TXT",
             "A\x1b]0;owned\x07"
             "B\x1b[?1049h\r\n");
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  ProcessOptions options{.terminal = terminal.name(), .environment = {{"TERM", "dumb"}}};
  switch (GetParam().named) {
    case TerminalNamed::standard_output:
      options.arguments = {"-O:"};
      options.output_fd = open(terminal.name(), O_RDWR | O_NOCTTY);
      ASSERT_GE(options.output_fd, 0);
      break;
    case TerminalNamed::controlling:
      options.arguments = {"-O:/dev/tty"};
      break;
    case TerminalNamed::device:
      options.arguments = {std::string("-O:") + terminal.name()};
      break;
    case TerminalNamed::link:
      fs::create_symlink(terminal.name(), dir / "TTY.LNK");
      options.arguments = {"-O:TTY.LNK"};
      break;
  }
  StartedProcess run = start_luvic(dir, options);
  terminal.drain_until_ended(run.pid);
  EXPECT_EQ(terminal.shown.find('\x1b'), std::string::npos) << terminal.shown;
  EXPECT_NE(terminal.shown.find("A\xE2\x86\x90]0;owned\xE2\x80\xA2"
                                "B\xE2\x86\x90[?1049h"),
            std::string::npos)
      << terminal.shown;
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalOutput, testing::ValuesIn(kTerminalOutputCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::robustness
