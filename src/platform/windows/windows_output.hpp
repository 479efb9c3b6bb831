// The output file on Windows: replaced whole, written in place, or written directly.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace luvic {

// Standard output, written as it goes; refused when it is `template_file` itself.
Opened<OutputFile> open_standard_output(FileIdentity template_file);

// The output named by a wide path, put in place as plan_named_output says.
Opened<OutputFile> create_named_output(const std::wstring& path);

// How create_named_output would put the output in place, without making or changing anything.
OutputPlan plan_named_output(const std::wstring& path);

}  // namespace luvic
