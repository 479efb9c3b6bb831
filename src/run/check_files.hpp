// CheckFiles: the run's files for the set-up check's stages: opened as a run opens them, unwritten.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"

namespace luvic {

// The files of `files`, opened as they are, but for the output: the stages a check runs make
// no file, and how a run puts its output in place is for plan_output to tell. Keeps how the
// first open of each name went, for the report.
class CheckFiles final : public FileSystem {
 public:
  explicit CheckFiles(FileSystem& files) : files_(files) {}

  Opened<InputFile> open_text(std::string_view name) override;
  Opened<RecordFile> open_records(std::string_view name) override {
    return files_.open_records(name);
  }
  // An output whose bytes go nowhere, whatever plan_output says: a stage reads its input whole
  // as if the output could be written. Standard output too: the check's own report is the one
  // text it writes.
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file) override;
  std::string locate(std::string_view name) override { return files_.locate(name); }
  OutputPlan plan_output(std::string_view name) override { return files_.plan_output(name); }

  // Why a stage's first open_text of `name` failed; none when it opened, or when no stage
  // opened it.
  FileError open_error(std::string_view name) const;
  // True once a stage has asked for the output.
  bool output_asked() const { return output_asked_; }

 private:
  FileSystem& files_;
  std::map<std::string, FileError, std::less<>> first_opens_;
  bool output_asked_ = false;
};

}  // namespace luvic
