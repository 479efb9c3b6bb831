// TextWriter: lines gathered into blocks of one size, each handed to the file whole.
#include "common/text_writer.hpp"

namespace luvic {

TextWriter::TextWriter(OutputFile& file)
    : file_(file), block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

void TextWriter::pass_on_block(std::size_t size) {
  if (!failed()) error_ = file_.write(std::string_view(block_.get(), size));
  used_ = 0;
}

void TextWriter::put(char byte) {
  block_[used_++] = byte;
  if (used_ == kBlockSize) pass_on_block(kBlockSize);
}

bool TextWriter::write_line(std::string_view line) {
  for (char byte : line.substr(0, ShortText::kMaxLength)) put(byte);
  put('\r');
  put('\n');
  return !failed();
}

FileError TextWriter::finish() {
  if (used_ > 0) pass_on_block(used_);
  if (!failed()) error_ = file_.flush();
  if (!failed()) error_ = file_.commit();
  return error_;
}

}  // namespace luvic
