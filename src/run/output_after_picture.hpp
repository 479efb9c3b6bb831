// OutputAfterPicture: the run's files, with standard output's text following the painted picture.
#pragma once

#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"
#include "screen/display.hpp"

namespace luvic {

// The files of `files`, as they are, but for standard output (the empty output name): before
// its first byte is written, the display paints the picture for the last time with the cursor
// below it (Display::end_picture_for_text), so that on the terminal the screen is painted on the
// text appears below the picture instead of being painted over. Its bytes are written as they
// come, as before; only the order of paint and text changes.
class OutputAfterPicture final : public FileSystem {
 public:
  OutputAfterPicture(FileSystem& files, Display& display) : files_(files), display_(display) {}

  Opened<InputFile> open_text(std::string_view name) override { return files_.open_text(name); }
  Opened<RecordFile> open_records(std::string_view name) override {
    return files_.open_records(name);
  }
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file) override;
  std::string locate(std::string_view name) override { return files_.locate(name); }
  OutputPlan plan_output(std::string_view name) override { return files_.plan_output(name); }

 private:
  FileSystem& files_;
  Display& display_;
};

}  // namespace luvic
