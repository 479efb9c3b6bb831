// find_output_target: what Windows says about an output's name, for decide_output.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/shared/output_system.hpp"

namespace luvic {

// Finds the output `name` (code page 437 bytes; empty: standard output), with what one look at
// it tells (as OutputSystem::find_output). The target's paths are UTF-8; a device (NUL, CON,
// COM1, a pipe) is not regular: it is written directly. Windows finds the folders and the file
// ignoring case itself.
OutputTarget find_output_target(std::string_view name);

// Why this process may not write the file a target found (as OutputSystem::may_write): asked by
// opening it for writing, which changes nothing.
FileError may_write(const OutputTarget& target);

// Whether a new file could be made in `directory`, asked without making one (for a check): the
// folder must be there and its volume writable.
FileError predict_new_file(const std::wstring& directory);

// What an open file is: its identity, owner and group, attributes and links.
FileStamp stamp_of(HANDLE file);

// What the file at `path` is now, or no file.
FileStamp stamp_of_path(const std::wstring& path);

// A target's UTF-8 path as the wide path the system takes.
std::wstring wide_target_path(const std::string& path);

}  // namespace luvic
