// examine_output: what the system says about an output's name, for decide_output.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/output_decision.hpp"

namespace luvic {

struct OutputTarget {
  OutputFacts facts;
  std::string named;      // the entry the name found
  std::string path;       // the file written: `named`, its link followed when it is one
  std::string directory;  // the directory holding `path`, ending with "/" ("./" for the current)
  struct stat st {};      // the file's, when facts.exists
  bool dangling_link = false;  // the name is a link to a file yet to be made
  bool nameless = false;       // the name is a link to a file that has no name any more
};

// Finds the output's file by the DOS rules and gathers every fact but new_file. A symbolic link
// is followed by the system, never by hand, so its protections for shared directories apply.
OutputTarget examine_output(const std::string& dos_name);

// Whether a new file could be made in `directory`, asked without making one (for a check).
FileError predict_new_file(const std::string& directory);

}  // namespace luvic
