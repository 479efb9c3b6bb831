// PosixFileSystem: the seam's files on a POSIX file system, DOS names included.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace luvic {

class PosixFileSystem final : public FileSystem {
 public:
  Opened<InputFile> open_text(const ShortText& name) override;
  Opened<RecordFile> open_records(const ShortText& name) override;
  Opened<OutputFile> create_output(const ShortText& name, FileIdentity template_file = {}) override;
  std::string locate(const ShortText& name) override;
  OutputPlan plan_output(const ShortText& name) override;
};

}  // namespace luvic
