// A second local account for a test that runs as root: a child process of the test's that takes
// that account's uid, gid and groups and then does what the test hands it, step by step, while a
// run of the first account waits; what it finds comes back to the test as messages.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::test_support {

struct Account {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups{};  // supplementary groups
};

// A child running as another account, and the line between it and the test: whole messages,
// any bytes, each way.
class AccountProcess {
 public:
  class Line;
  // What the child does, with its end of the line; the child ends when it returns.
  using Body = std::function<void(Line&)>;

  // Forks the child (the test must be single-threaded then), which becomes `who` and runs
  // `body`; a child that cannot become `who` ends at once with status 126.
  AccountProcess(const Account& who, Body body);
  // Kills a child still running and waits for it.
  ~AccountProcess();
  AccountProcess(const AccountProcess&) = delete;
  AccountProcess& operator=(const AccountProcess&) = delete;

  // A message to the child; false when it has gone.
  bool send(std::string_view message);
  // The child's next message; none when it ended without one or `limit` passed.
  std::optional<std::string> receive(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits for the child's end: its exit status, or 128 + the signal that ended it.
  int wait();

  // The child's end of the line.
  class Line {
   public:
    explicit Line(int fd) : fd_(fd) {}
    // A message to the test; false when it has gone.
    bool send(std::string_view message);
    // The test's next message, waiting at most `limit`; none when it did not come.
    std::optional<std::string> receive(std::chrono::milliseconds limit);
    // Readable when a message from the test is waiting: for a child that also polls others.
    int descriptor() const { return fd_; }

   private:
    int fd_;
  };

 private:
  pid_t pid_ = -1;
  int line_ = -1;  // a socket: no SIGPIPE when the child has gone
};

}  // namespace luvic::test_support
