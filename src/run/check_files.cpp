// CheckFiles and the output that goes nowhere.
#include "run/check_files.hpp"

#include <memory>

namespace luvic {

namespace {

class NoOutput final : public OutputFile {
 public:
  FileError write(std::string_view) override { return {}; }
  FileError flush() override { return {}; }
  FileError commit() override { return {}; }
};

}  // namespace

Opened<InputFile> CheckFiles::open_text(std::string_view name) {
  Opened<InputFile> file = files_.open_text(name);
  first_opens_.try_emplace(std::string(name), file.error);
  return file;
}

Opened<OutputFile> CheckFiles::create_output(std::string_view, FileIdentity) {
  output_asked_ = true;
  return std::make_unique<NoOutput>();
}

FileError CheckFiles::open_error(std::string_view name) const {
  const auto found = first_opens_.find(name);
  return found == first_opens_.end() ? FileError{} : found->second;
}

}  // namespace luvic
