// The seam's files: text files read front to back, record files read by offset, the output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/interfaces/file_error.hpp"
#include "platform/interfaces/uncopyable.hpp"

namespace luvic {

// What one read gave: `count` bytes (0 at the end of the file), and why the read failed (none
// when it did not); bytes read before a failure are counted.
struct [[nodiscard]] ReadResult {
  std::size_t count = 0;
  FileError error;
};

// Which file an open file is, to tell when two names or descriptors are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file open for reading. Reads go on from where the last one stopped.
class InputFile : private Uncopyable {
 public:
  virtual ~InputFile() = default;

  // Reads up to into.size() bytes; may return fewer before the end (a pipe, a terminal).
  virtual ReadResult read(std::span<std::uint8_t> into) = 0;
  // Moves to byte `offset` from the start. The reason when this file cannot be repositioned
  // (standard input, a pipe); the position is then unchanged.
  virtual FileError seek(std::uint64_t offset) = 0;
  // Closes the file; the reason when closing fails. Standard input is left open and closes fine.
  // Destroying an open file closes it.
  virtual FileError close() = 0;
  // Which file this is; unknown for what has no identity (a pipe is still a file here).
  virtual FileIdentity identity() = 0;
};

// A file of fixed-size records, open for reading only.
class RecordFile : private Uncopyable {
 public:
  virtual ~RecordFile() = default;

  // The file's size in bytes when it was opened.
  virtual std::uint64_t size() = 0;
  // Reads up to into.size() bytes from byte `offset`.
  virtual ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  // Closes the file; the reason when closing fails.
  virtual FileError close() = 0;
};

// The output file being made. Nothing written reaches the output's name until commit succeeds:
// a file given up (destroyed uncommitted, or failing to commit) leaves the previous output as it
// was and nothing temporary behind, but for the two failures whose error kind says otherwise
// (not_confirmed: the new output has the name, unconfirmed on the disk; not_put_back: written in
// place and not put back). Special files and standard output are written directly. A committed
// file is on the disk: a power cut then leaves the old file or the new one, whole; until then,
// one written in place may be left mixed by a power cut. Each write, flush and commit gives the
// file's first failure so far (a call after a failure fails with the same reason), whose kind
// says what it left; none while all has gone well.
class OutputFile : private Uncopyable {
 public:
  virtual ~OutputFile() = default;

  // Appends bytes.
  virtual FileError write(std::string_view bytes) = 0;
  // Pushes everything written so far out of the program's buffers.
  virtual FileError flush() = 0;
  // Closes the file and puts it in place of the old one.
  virtual FileError commit() = 0;
};

// How an output is put in place. The one decision, made alike by a run and by a check.
enum class OutputWay {
  replace,   // a new file, complete and synced, renamed over the old one (or made anew)
  in_place,  // the old file overwritten under a lock, once the new text is complete elsewhere
  direct,    // standard output or a special file (a device, a FIFO), written as it goes
  refuse,    // nothing can be written: the I/O error, the old file untouched
};
const char* output_way_name(OutputWay way);

struct OutputPlan {
  OutputWay way = OutputWay::refuse;
  std::string path;  // the file written, links followed; empty for standard output
  std::string why;   // for in_place, what keeps the old file from being replaced
  FileError error;   // for refuse, the system's reason
  // The old file may have attributes this user cannot see (Linux's trusted.*, root's alone),
  // which a new file replacing it does not get.
  bool attributes_unseen = false;
  // The old file's directory is on a file system that may refuse a new file the old one's owner
  // or mode (FUSE, a network share): only making the file tells, so a run may still write it in
  // place where this says replace.
  bool metadata_may_be_refused = false;
};

// Files by name. A name is the program's own (code page 437 bytes, DOS style): at most its first
// 79 characters count, a backslash separates directories as "/" does, and each part of it is
// looked up ignoring the case of ASCII letters: among the entries that match and can serve (a
// directory for a directory part, anything but a directory for a file read, any entry for the
// output), the spelling as given, else its upper-cased spelling, else the first in byte order. A
// new output file is made with the upper-cased spelling. A directory is never a file: an output
// whose name a directory holds is refused.
class FileSystem : private Uncopyable {
 public:
  virtual ~FileSystem() = default;

  // Opens a text file for reading; the empty name is standard input. No file, with the reason,
  // when it cannot be opened (absent, refused, a directory).
  virtual Opened<InputFile> open_text(std::string_view name) = 0;
  // Opens a record file for reading only. No file, with the reason, when it cannot be opened.
  virtual Opened<RecordFile> open_records(std::string_view name) = 0;
  // Starts a new output file under `name`, put in place as plan_output(name) says; the empty
  // name is standard output. No file, with the reason, when the plan refuses, when making it
  // fails, or when the output would be `template_file` itself written as it goes (standard
  // output that is the template).
  virtual Opened<OutputFile> create_output(std::string_view name,
                                           FileIdentity template_file = {}) = 0;
  // Standard output for text for people (the help, a check's report): UTF-8 lines ending in LF,
  // shown as the system shows text, where that differs from the output's own bytes (a Windows
  // console's characters and code page). By default standard output as create_output("") opens it.
  virtual Opened<OutputFile> create_text_output() { return create_output(""); }
  // Which file `name` stands for, for reports: the path it resolves to, or empty when none.
  [[nodiscard]] virtual std::string locate(std::string_view name) = 0;
  // How create_output(name) would put the output in place, without creating or changing
  // anything. Standard output (the empty name) is direct, with no path.
  [[nodiscard]] virtual OutputPlan plan_output(std::string_view name) = 0;
};

}  // namespace luvic
