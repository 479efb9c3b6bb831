// decide_output: how an output is put in place, from what the file system says about it.
#pragma once

#include <string>

#include "platform/interfaces/file_system.hpp"

namespace luvic {

// What is known about an output's name before anything is written. A run and a check gather it
// the same way, except `new_file`: a run learns it by making the new file, a check by asking.
struct OutputFacts {
  FileError lookup;             // the name leads nowhere: a missing directory, a refused link
  bool exists = false;          // something is there, links followed
  bool directory = false;       // ... a directory
  bool regular = true;          // ... a regular file (false: a device or a FIFO)
  bool write_bits = true;       // ... with a write bit for anybody (none: read-only, even for root)
  FileError writable;           // ... which this process may not write, with the reason
  unsigned long links = 1;      // ... with this many hard links
  bool owner_kept = true;       // a new file can be given its owner and group
  bool attributes_kept = true;  // ... and its extended attributes
  bool attributes_unseen = false;        // ... but for those this user cannot see
  bool metadata_may_be_refused = false;  // ... or maybe at all (its file system decides)
  FileError metadata;           // a new file made beside it did not take its owner, mode and
                                // attributes, with the reason
  FileError unchangeable;       // ... which is immutable or append-only, with the reason
  bool sticky_refuses = false;  // its sticky directory would not let it be replaced
  FileError new_file;           // a new file in its directory cannot be made, with the reason
};

// Replace when the new file can stand in for the old one whole; in place when the old file may
// be written but not replaced (its directory takes no new file, it has several links, its owner
// or attributes cannot be kept, a sticky directory); direct for devices and FIFOs; refuse when
// nothing may be written. A new file is never written in place: a new file that cannot be made,
// or given its metadata, refuses. Sets way, why and error; the caller sets the path.
OutputPlan decide_output(const OutputFacts& facts);

}  // namespace luvic
