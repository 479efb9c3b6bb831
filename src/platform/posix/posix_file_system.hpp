// PosixFileSystem: the seam's files on a POSIX file system, DOS names included.
#pragma once

#include <string>

#include "platform/interfaces/file_system.hpp"
#include "platform/posix/posix_output.hpp"

namespace luvic {

class PosixFileSystem final : public FileSystem {
 public:
  Opened<InputFile> open_text(std::string_view name) override;
  Opened<RecordFile> open_records(std::string_view name) override;
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file = {}) override;
  std::string locate(std::string_view name) override;
  OutputPlan plan_output(std::string_view name) override;

 private:
  PosixOutputSystem output_system_;
};

}  // namespace luvic
