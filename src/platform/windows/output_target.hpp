// examine_output: what Windows says about an output's name, for decide_output.
#pragma once

#include <string>

#include "platform/output_decision.hpp"

namespace luvic {

struct OutputTarget {
  OutputFacts facts;
  std::wstring path;       // the file written: an existing file's own spelling, else upper-cased
  std::wstring directory;  // the folder holding `path`, through its separator ("" for the current)
};

// Gathers every fact but new_file. A device (NUL, CON, COM1, a pipe) is not regular: it is
// written directly. Windows finds the folders and the file ignoring case itself.
OutputTarget examine_output(const std::wstring& path);

// Whether a new file could be made in `directory`, asked without making one (for a check): the
// folder must be there and its volume writable.
FileError predict_new_file(const std::wstring& directory);

}  // namespace luvic
