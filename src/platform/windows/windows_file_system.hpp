// WindowsFileSystem: the seam's files on Windows, names in code page 437.
#pragma once

#include <string>

#include "platform/interfaces/file_system.hpp"
#include "platform/windows/typed_names.hpp"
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

  // The command line as typed, for the names of files that cannot be (see TypedNames).
  void remember_typed_argument(std::wstring_view typed) { typed_.add(typed); }

 private:
  // Refuses a name Windows would take for another file than the one meant (a stream), or that
  // holds a character it cannot; the reason names it as typed.
  FileError invalid_name(std::string_view name) const;

  WindowsOutputSystem output_system_;
  TypedNames typed_;
};

}  // namespace luvic
