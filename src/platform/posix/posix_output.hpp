// PosixOutputSystem: what the POSIX side does for the output; put_output builds the procedure.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/posix/interrupt_cleanup.hpp"
#include "platform/shared/output_system.hpp"

namespace luvic {

class PosixOutputSystem final : public OutputSystem {
 public:
  OutputTarget find_output(std::string_view name) override;
  FileError may_write(const OutputTarget& target) override;
  bool owner_keepable(const OutputTarget& target) override;
  bool sticky_refuses(const OutputTarget& target) override;
  bool attributes_keepable(const OutputTarget& target) override;
  bool attributes_unseen(const OutputTarget& target) override;
  bool metadata_may_be_refused(const OutputTarget& target) override;
  FileError unchangeable(const OutputTarget& target) override;
  FileError predict_new_file(const OutputTarget& target) override;
  Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) override;
  Opened<SystemFile> make_kept_file(const OutputTarget& target, std::string& where) override;
  Opened<SystemFile> open_target(const OutputTarget& target) override;
  FileError lock(SystemFile& file) override;
  FileStamp stamp_now(const OutputTarget& target) override;
  FileError sync_directory(const OutputTarget& target) override;
  std::unique_ptr<InterruptHold> hold_interrupts() override;

  // A file the run reads (its template, tagline file, configuration, message base), which is
  // never taken for a stale stage, whatever its name.
  void spare(FileIdentity input);

 private:
  PendingFiles pending_;  // the stages' names an interrupt removes
  std::vector<FileIdentity> spared_;
  bool output_directory_swept_ = false;  // by the first stage apart
};

}  // namespace luvic
