// OutputAfterPicture and the standard output that ends the picture before its first byte.
#include "run/output_after_picture.hpp"

#include <memory>
#include <utility>

namespace luvic {

namespace {

class TextAfterPicture final : public OutputFile {
 public:
  TextAfterPicture(std::unique_ptr<OutputFile> output, Display& display)
      : output_(std::move(output)), display_(display) {}

  FileError write(std::string_view bytes) override {
    display_.end_picture_for_text();
    return output_->write(bytes);
  }
  FileError flush() override { return output_->flush(); }
  FileError commit() override { return output_->commit(); }

 private:
  std::unique_ptr<OutputFile> output_;
  Display& display_;
};

}  // namespace

Opened<OutputFile> OutputAfterPicture::create_output(std::string_view name,
                                                     FileIdentity template_file) {
  Opened<OutputFile> output = files_.create_output(name, template_file);
  if (!name.empty() || !output) return output;
  return std::make_unique<TextAfterPicture>(std::move(output.file), display_);
}

}  // namespace luvic
