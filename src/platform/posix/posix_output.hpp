// PosixOutputSystem: what the POSIX side does for the output; put_output builds the procedure.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/output_system.hpp"

namespace luvic {

class PosixOutputSystem final : public OutputSystem {
 public:
  OutputTarget find_output(std::string_view name) override;
  FileError may_write(const OutputTarget& target) override;
  bool owner_keepable(const OutputTarget& target) override;
  bool sticky_refuses(const OutputTarget& target) override;
  bool attributes_keepable(const OutputTarget& target) override;
  FileError unchangeable(const OutputTarget& target) override;
  FileError predict_new_file(const OutputTarget& target) override;
  FileError make_file(const OutputTarget& target) override;
  void unmake_file(const OutputTarget& target) override;
  void keep_made_file() override;
  Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) override;
  Opened<SystemFile> open_target(const OutputTarget& target) override;
  FileError lock(SystemFile& file) override;
  FileStamp stamp_now(const OutputTarget& target) override;
  FileError sync_directory(const OutputTarget& target) override;
  std::unique_ptr<InterruptHold> hold_interrupts() override;

 private:
  FileIdentity made_;  // the file make_file made, while it may be removed again
};

}  // namespace luvic
