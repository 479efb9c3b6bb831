// The seam's files: text files read front to back, record files read by offset, the output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/short_text.hpp"

namespace luvic {

// What one read gave: `count` bytes (0 at the end of the file), or a read error.
struct ReadResult {
  std::size_t count = 0;
  bool failed = false;
};

// A file open for reading. Reads go on from where the last one stopped.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  virtual ~InputFile() = default;

  // Reads up to into.size() bytes; may return fewer before the end (a pipe, a terminal).
  virtual ReadResult read(std::span<std::uint8_t> into) = 0;
  // Moves to byte `offset` from the start. False when this file cannot be repositioned
  // (standard input, a pipe); the position is then unchanged.
  virtual bool seek(std::uint64_t offset) = 0;
  // Closes the file; false when closing fails. Standard input is left open and closes fine.
  // Destroying an open file closes it.
  virtual bool close() = 0;
};

// A file of fixed-size records, open for reading only.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  virtual ~RecordFile() = default;

  // The file's size in bytes when it was opened.
  virtual std::uint64_t size() = 0;
  // Reads up to into.size() bytes from byte `offset`.
  virtual ReadResult read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  virtual bool close() = 0;
};

// The output file being made. Nothing written reaches the output's name until commit succeeds:
// a file given up (destroyed uncommitted, or failing to commit) leaves the previous output as it
// was and nothing temporary behind. Special files and standard output are written directly.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  virtual ~OutputFile() = default;

  // Appends bytes; false on a write failure.
  virtual bool write(std::string_view bytes) = 0;
  // Pushes everything written so far out of the program's buffers; false on failure.
  virtual bool flush() = 0;
  // Closes the file and puts it in place of the old one; false on failure.
  virtual bool commit() = 0;
};

// Files by name. A name is the program's own (code page 437 bytes, DOS style): at most its first
// 79 characters count, a backslash separates directories as "/" does, and a name that does not
// exist as written is looked up ignoring the case of ASCII letters. A directory is never a file.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Opens a text file for reading; the empty name is standard input. Null when the file cannot
  // be opened (absent, refused, a directory).
  virtual std::unique_ptr<InputFile> open_text(const ShortText& name) = 0;
  // Opens a record file for reading only. Null when it cannot be opened.
  virtual std::unique_ptr<RecordFile> open_records(const ShortText& name) = 0;
  // Starts a new output file under `name`; the empty name is standard output. Null when it
  // cannot be created (a directory, a missing directory, a read-only file).
  virtual std::unique_ptr<OutputFile> create_output(const ShortText& name) = 0;
  // Which file `name` stands for, for reports: the path it resolves to, or empty when none.
  virtual std::string locate(const ShortText& name) = 0;
  // Where create_output(name) would write, for reports, without creating or changing anything:
  // the path, or empty when it could not be created. Empty too for the empty name (standard
  // output is no file).
  virtual std::string locate_output(const ShortText& name) = 0;
};

}  // namespace luvic
