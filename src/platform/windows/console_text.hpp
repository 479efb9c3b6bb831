// Text for people (the help, the check's report, the plain lines) as Windows shows text: a
// console's own characters, else bytes in the console's code page with CR LF line ends.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/interfaces/file_system.hpp"

namespace luvic {

// The code page text for people is written in where it is not a console's characters: the
// console's (chcp), or with no console the system's OEM code page, which `type` and `more` show.
unsigned text_code_page();

// `utf8` (lines ending in LF) in `code_page` with CR LF line ends; a character the code page
// lacks as a printable one becomes its "?", never a look-alike letter or a control byte.
std::string text_in_code_page(std::string_view utf8, unsigned code_page);

// Writes `utf8` to `handle`: to a console as its characters (WriteConsoleW), to anything else as
// text_in_code_page(utf8, text_code_page()). A null handle takes it all. False with the last
// error set when the write fails.
bool write_text(HANDLE handle, std::string_view utf8);

// Standard output for text for people: held whole, written by write_text at flush and commit.
Opened<OutputFile> create_text_output();

}  // namespace luvic
