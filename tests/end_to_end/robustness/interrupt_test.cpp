// An interrupted run, caught waiting for its template on standard input: it ends with status 0,
// removes its temporary output, keeps the previous output and resets the terminal's colours.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <csignal>

#include "end_to_end/robustness/run_detached.hpp"
#include "support/output_stage.hpp"

namespace luvic::robustness {
namespace {

const std::string kOldOutput = "the previous output\r\n";

using luvic::test_support::holds_output_stage;
using luvic::test_support::stray_entries;
using luvic::test_support::wait_for_output_stage;

class Interrupt : public testing::TestWithParam<int> {};

TEST_P(Interrupt, WhileReadingTheTemplateKeepsThePreviousOutput) {
  ScratchDirectory dir;
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);  // no other run may hold its ends
  Detached run = start_detached(dir.path(), {"-I:"}, {.stdin_fd = pipe_ends[0]});
  const std::string typed = "a first line $A\r\n";
  ASSERT_EQ(write(pipe_ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  // With its output begun, the run is reading standard input.
  ASSERT_TRUE(wait_for_output_stage(run.pid, dir.path()));
  kill(run.pid, GetParam());
  Finished finished = wait_detached(run, std::chrono::seconds(10));
  close(pipe_ends[1]);

  EXPECT_FALSE(finished.timed_out);
  EXPECT_TRUE(finished.exited);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir / "TSTLUVIC.TXT"), kOldOutput);
}

TEST_P(Interrupt, AfterPaintingResetsTheTerminalColours) {
  ScratchDirectory dir;
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);  // no other run may hold its ends
  Detached run =
      start_detached(dir.path(), {"-I:"}, {.stdin_fd = pipe_ends[0], .terminal = terminal.c_str()});

  // Whatever the run paints is drained, so that it never waits on a full terminal.
  std::string painted;
  auto drain = [&](int wait_ms) {
    struct pollfd ready {
      master, POLLIN, 0
    };
    char bytes[65536];
    while (poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN)) {
      ssize_t n = read(master, bytes, sizeof bytes);
      if (n <= 0) break;
      painted.append(bytes, static_cast<std::size_t>(n));
    }
  };
  for (int i = 0; i < 2500 && !holds_output_stage(run.pid, dir.path()); ++i) drain(2);
  ASSERT_TRUE(holds_output_stage(run.pid, dir.path()));
  drain(50);
  ASSERT_NE(painted.find("\x1b[2J"), std::string::npos) << "the screen was not painted";
  kill(run.pid, GetParam());
  Finished finished = wait_detached(run, std::chrono::seconds(10));
  drain(50);
  close(master);
  close(pipe_ends[1]);

  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(stray_entries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir / "TSTLUVIC.TXT"), kOldOutput);
  const std::string kReset = "\x1b[0m";
  ASSERT_GE(painted.size(), kReset.size());
  EXPECT_EQ(painted.substr(painted.size() - kReset.size()), kReset) << "colours left set";
}

INSTANTIATE_TEST_SUITE_P(EachSignal, Interrupt, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace luvic::robustness
