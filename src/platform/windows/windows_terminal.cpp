// WindowsTerminal: the console's window written cell by cell; WindowsErrorStream: standard error.
#include "platform/windows/windows_terminal.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/shared/console_cells.hpp"
#include "platform/windows/console_text.hpp"
#include "platform/windows/interrupt_cleanup.hpp"
#include "platform/windows/windows_handles.hpp"

namespace luvic {

namespace {

// Treats the console as a grid of cells whose origin is fixed once: the constructor opens the
// screen buffer and records the window's corner and the buffer's size, and start and show measure
// from that corner even if the window scrolls later. A null console_ means no console, and start,
// show and bell then do nothing, start giving back its defaults. The error stream shares none of
// this: it asks for its handle at each write and sends wide text to a console, the bytes as they
// are to anything else.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

}  // namespace

WindowsTerminal::WindowsTerminal() {
  HANDLE handle =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info) || info.dwSize.X <= 0 || info.dwSize.Y <= 0) {
    CloseHandle(handle);
    return;
  }
  console_ = handle;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  buffer_columns_ = info.dwSize.X;
  buffer_rows_ = info.dwSize.Y;
  rows_ = std::min(info.srWindow.Bottom - info.srWindow.Top + 1, buffer_rows_ - top_);
  columns_ = buffer_columns_ - left_;
  colours_ = info.wAttributes;
}

WindowsTerminal::~WindowsTerminal() {
  if (console_ != nullptr) CloseHandle(console_);
}

ConsoleStart WindowsTerminal::start() {
  ConsoleStart start;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console_ == nullptr || !GetConsoleScreenBufferInfo(console_, &info)) return start;
  // The buffer counts from 0 and the result from 1: with top_ at 100, a cursor on buffer row 104
  // is row 5.
  start.column = std::clamp(info.dwCursorPosition.X - left_ + 1, 1, kScreenColumns);
  start.row = std::clamp(info.dwCursorPosition.Y - top_ + 1, 1, kScreenRows);
  WORD attribute = 0;
  DWORD read = 0;
  if (ReadConsoleOutputAttribute(console_, &attribute, 1, info.dwCursorPosition, &read) &&
      read == 1) {
    start.attribute = static_cast<std::uint8_t>(attribute & 0xFF);
  } else {
    start.attribute = static_cast<std::uint8_t>(info.wAttributes & 0xFF);
  }
  return start;
}

void WindowsTerminal::show(std::span<const std::uint8_t> cells, int column, int row) {
  if (console_ == nullptr) return;
  const int columns = std::min(kScreenColumns, buffer_columns_ - left_);
  const int rows = std::min(kScreenRows, buffer_rows_ - top_);
  if (columns <= 0 || rows <= 0) return;
  if (!cleared_) clear_window();
  const std::vector<ConsoleCell> shown = console_cells(cells, columns, rows);
  std::vector<CHAR_INFO> buffer(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    buffer[i].Char.UnicodeChar = static_cast<WCHAR>(shown[i].character);
    buffer[i].Attributes = shown[i].attributes;
  }
  SMALL_RECT region{left_, top_, static_cast<SHORT>(left_ + columns - 1),
                    static_cast<SHORT>(top_ + rows - 1)};
  WriteConsoleOutputW(console_, buffer.data(),
                      {static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, {0, 0}, &region);
  // In a console smaller than the screen, a cursor beyond it goes to its last row or column, not
  // back over what was shown; below the picture it may go as far as a taller window reaches.
  const int x = std::min(left_ + std::clamp(column, 1, kScreenColumns) - 1, buffer_columns_ - 1);
  const int y =
      std::min(top_ + std::clamp(row, 1, std::max(rows_, kScreenRows)) - 1, buffer_rows_ - 1);
  SetConsoleCursorPosition(console_, {static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

// Every row the window shows, from its left edge to the buffer's right one: a console wider or
// taller than the picture keeps no old text beside or below it, as a cleared terminal keeps none.
void WindowsTerminal::clear_window() {
  cleared_ = true;
  const DWORD length = static_cast<DWORD>(buffer_columns_ - left_);
  for (int row = 0; row < rows_; ++row) {
    const COORD from{left_, static_cast<SHORT>(top_ + row)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(console_, L' ', length, from, &done);
    FillConsoleOutputAttribute(console_, colours_, length, from, &done);
  }
}

void WindowsTerminal::bell() {
  if (console_ == nullptr) return;
  DWORD written = 0;
  WriteConsoleW(console_, L"\a", 1, &written, nullptr);
}

// A console shows characters, not bytes of some code page: the UTF-8 lines go as its text, and
// elsewhere (a file, a pipe) in the console's code page with CR LF, as `type` shows them.
void WindowsErrorStream::write(std::string_view bytes) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) return;
  write_text(handle, bytes);
}

// Written as bytes by the handler, which may not convert: in the code page a console shows too.
void WindowsErrorStream::set_interrupt_text(std::string_view bytes) {
  luvic::set_interrupt_text(InterruptTextFor::error_stream, GetStdHandle(STD_ERROR_HANDLE),
                            text_in_code_page(bytes, text_code_page()));
}

}  // namespace luvic
