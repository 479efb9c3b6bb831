// WindowsFileSystem: the seam's files on Windows, names in code page 437.
#pragma once

#include <string>

#include "platform/file_system.hpp"
#include "platform/windows/windows_output.hpp"

namespace luvic {

// Windows looks names up ignoring case and takes "\" and "/" alike, as the program's names
// expect; each name is passed to the wide API as the characters its code page 437 bytes stand for.
class WindowsFileSystem final : public FileSystem {
 public:
  Opened<InputFile> open_text(std::string_view name) override;
  Opened<RecordFile> open_records(std::string_view name) override;
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file = {}) override;
  // Text for people on a console as its characters, elsewhere in its code page with CR LF.
  Opened<OutputFile> create_text_output() override;
  std::string locate(std::string_view name) override;
  OutputPlan plan_output(std::string_view name) override;

 private:
  WindowsOutputSystem output_system_;
};

}  // namespace luvic
