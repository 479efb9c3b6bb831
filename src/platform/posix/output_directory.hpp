// The output's directory, held open from when the output is examined: every later step on the
// output is taken relative to it, so that a directory of its path renamed, or swapped for a link,
// meanwhile changes nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/shared/output_system.hpp"

namespace luvic {

class OutputDirectory final : public TargetHold {
 public:
  // Takes `fd`, which it closes; `sync_error` is why the directory cannot be synced (an errno),
  // 0 when it can.
  OutputDirectory(int fd, int sync_error) : fd_(fd), sync_error_(sync_error) {}
  ~OutputDirectory() override;
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  int fd() const { return fd_; }
  int sync_error() const { return sync_error_; }

 private:
  int fd_;
  int sync_error_;
};

// Opens `directory` (a path, "./" the current one) for the output: for reading where this user
// may, else, where the system has such descriptors, to look names up only (then it cannot be
// synced: sync_error says why). Null with errno set when it cannot be opened.
std::shared_ptr<const OutputDirectory> open_output_directory(const std::string& directory);

// The directory a target was examined in, or -1 when it has none (a descriptor of the process's
// own, a name that led nowhere): a call relative to -1 fails with EBADF.
int directory_fd(const OutputTarget& target);

// The target's file as an entry of that directory: the last part of its path ("." when the path
// ends with "/").
std::string entry_name(const OutputTarget& target);

// A path that reaches `entry` through the open directory itself, for the calls that take only a
// path (the extended-attribute calls): by /proc where it is there, else the target's path.
std::string path_through_directory(const OutputTarget& target, const std::string& entry);

}  // namespace luvic
