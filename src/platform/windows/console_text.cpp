// text_code_page, text_in_code_page, write_text and the text output on standard output.
#include "platform/windows/console_text.hpp"

#include <algorithm>
#include <string>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_error.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Each LF alone made CR LF; a CR LF already there stays one.
std::wstring with_windows_line_ends(std::wstring_view text) {
  std::wstring lines;
  lines.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) lines += L'\r';
    lines += text[i];
  }
  return lines;
}

// What a text output wrote: the text, whole, at flush.
class TextOutput final : public OutputFile {
 public:
  FileError write(std::string_view bytes) override {
    if (error_.failed()) return error_;
    held_ += bytes;
    return {};
  }
  FileError flush() override {
    if (error_.failed()) return error_;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!write_text(out == INVALID_HANDLE_VALUE ? nullptr : out, held_)) {
      error_ = last_error();
      error_.path = "standard output";
      return error_;
    }
    held_.clear();
    return {};
  }
  FileError commit() override { return flush(); }

 private:
  std::string held_;
  FileError error_;
};

}  // namespace

unsigned text_code_page() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

std::string text_in_code_page(std::string_view utf8, unsigned code_page) {
  const std::wstring text = with_windows_line_ends(wide_from_utf8(utf8));
  if (text.empty()) return {};
  // No best fit: a glyph of a control byte (U+263A, U+2192) must not become that byte, which
  // `type` would ring, stop at (26) or take for an escape; it becomes the code page's "?".
  const int size = static_cast<int>(text.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int length =
      WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    flags = 0;  // UTF-8 and a few others take no flags
    length = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  }
  if (length <= 0) return utf8_from_wide(text);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, flags, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

bool write_text(HANDLE handle, std::string_view utf8) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || utf8.empty()) return true;
  if (!is_console(handle)) return write_all(handle, text_in_code_page(utf8, text_code_page()));
  const std::wstring text = with_windows_line_ends(wide_from_utf8(utf8));
  std::wstring_view rest = text;
  while (!rest.empty()) {
    DWORD written = 0;
    // A console takes a few thousand characters at a time at most on older systems.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

Opened<OutputFile> create_text_output() { return std::make_unique<TextOutput>(); }

}  // namespace luvic
