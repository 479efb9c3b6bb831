// WindowsOutputSystem: what the Windows side does for the output; put_output builds the procedure.
#pragma once

#include "platform/shared/output_system.hpp"

namespace luvic {

class WindowsOutputSystem final : public OutputSystem {
 public:
  OutputTarget find_output(std::string_view name) override;
  FileError may_write(const OutputTarget& target) override;
  FileError predict_new_file(const OutputTarget& target) override;
  Opened<Stage> make_stage(const OutputTarget& target, StagePlace place) override;
  Opened<SystemFile> make_kept_file(const OutputTarget& target, std::string& where) override;
  Opened<SystemFile> open_target(const OutputTarget& target) override;
  FileError lock(SystemFile& file) override;
  FileStamp stamp_now(const OutputTarget& target) override;
  FileError sync_directory(const OutputTarget& target) override;
  bool same_file(const FileIdentity& a, const FileIdentity& b) override;
  std::unique_ptr<InterruptHold> hold_interrupts() override;
};

}  // namespace luvic
