// StageOutcome: what a stage that can end the run gives back, for run_program to stop on.
#pragma once

#include <utility>

#include "platform/interfaces/file_error.hpp"

namespace luvic {

// Either the run goes on, or it ends here: the stage has written its message (where it has
// one), and nothing more is written to the console, the screen or any file. The reason is the
// system's, for the set-up check; none for an ending that has no file behind it.
class [[nodiscard]] StageOutcome {
 public:
  static StageOutcome go_on() { return StageOutcome(false, {}); }
  static StageOutcome end_run(FileError reason = {}) {
    return StageOutcome(true, std::move(reason));
  }

  bool run_ends() const { return run_ends_; }
  const FileError& reason() const { return reason_; }

 private:
  StageOutcome(bool run_ends, FileError reason) : run_ends_(run_ends), reason_(std::move(reason)) {}

  bool run_ends_;
  FileError reason_;
};

}  // namespace luvic
