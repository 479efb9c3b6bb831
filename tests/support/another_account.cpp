// A child of the test's as another account, and the messages between the two.
#include "support/another_account.hpp"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace luvic::test_support {

namespace {

// A message on the line: its length as 8 bytes, then its bytes. A side that has gone is no
// SIGPIPE for the other.
bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool send_message(int fd, std::string_view message) {
  const std::uint64_t size = message.size();
  char header[8];
  std::memcpy(header, &size, sizeof header);
  return write_all(fd, header, sizeof header) && write_all(fd, message.data(), message.size());
}

// Reads `size` bytes before `deadline`; false at the line's end or when time ran out.
bool read_all(int fd, char* into, std::size_t size,
              std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> receive_message(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char header[8];
  if (!read_all(fd, header, sizeof header, deadline)) return std::nullopt;
  std::uint64_t size = 0;
  std::memcpy(&size, header, sizeof header);
  std::string message(size, '\0');
  // A message begun arrives whole soon after.
  if (!read_all(fd, message.data(), message.size(), deadline + std::chrono::seconds(5))) {
    return std::nullopt;
  }
  return message;
}

// Makes the calling process `who` for good (groups, then gid, then uid); false when the system
// refuses (the caller is not root).
bool become(const Account& who) {
  return setgroups(who.groups.size(), who.groups.data()) == 0 && setgid(who.gid) == 0 &&
         setuid(who.uid) == 0 && geteuid() == who.uid;
}

}  // namespace

AccountProcess::AccountProcess(const Account& who, Body body) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ends[0]);
    if (!become(who)) _exit(126);
    Line line(ends[1]);
    try {
      body(line);
    } catch (...) {
      _exit(125);
    }
    _exit(0);
  }
  close(ends[1]);
  line_ = ends[0];
}

AccountProcess::~AccountProcess() {
  if (line_ >= 0) close(line_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

bool AccountProcess::send(std::string_view message) { return send_message(line_, message); }

std::optional<std::string> AccountProcess::receive(std::chrono::milliseconds limit) {
  return receive_message(line_, limit);
}

int AccountProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool AccountProcess::Line::send(std::string_view message) { return send_message(fd_, message); }

std::optional<std::string> AccountProcess::Line::receive(std::chrono::milliseconds limit) {
  return receive_message(fd_, limit);
}

}  // namespace luvic::test_support
