// FileError: why a file could not be used, kept across the seam for reports and plain lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace luvic {

// What the program decides on; the system's own words are kept beside it for people.
enum class FileErrorKind {
  none,
  not_found,              // no such file or directory
  refused,                // permission denied, or the system would not follow a link
  read_only,              // the file has no write permission (DOS's read-only attribute)
  read_only_file_system,  // the file system is mounted read-only
  no_space,               // no space or no inode left, or over the quota
  too_large,              // over the file size limit
  is_directory,           // a directory where a file was wanted
  name_too_long,
  no_reader,         // a FIFO that nobody reads
  same_as_template,  // standard output is the template itself
  busy,              // locked by another program for too long
  moved,             // a link changed while it was followed: to be looked up again
  unsupported,       // the file system does not do it (an owner, an attribute it has no room for)
  // The commit's failures that leave something else than the old output as it was:
  not_confirmed,  // the new output has its name, but the system did not confirm it is on the disk
  not_put_back,   // written in place and failed part way, and the old text could not be put back
  other,
};

// Every function that gives one must have it read: a failure is never dropped unseen.
struct [[nodiscard]] FileError {
  FileError() = default;
  FileError(FileErrorKind error_kind, std::string text, std::string about = {})
      : kind(error_kind), reason(std::move(text)), path(std::move(about)) {}

  FileErrorKind kind = FileErrorKind::none;
  std::string reason;  // the system's text ("Permission denied"); empty for none
  std::string path;    // the file it is about, as found, for people; may be empty

  bool failed() const { return kind != FileErrorKind::none; }
};

// A file opened across the seam, or why it could not be: null `file` with `error` set. The file
// is taken out of it by name (`.file`), never by a conversion that would drop the reason unseen.
template <typename File>
struct [[nodiscard]] Opened {
  std::unique_ptr<File> file;
  FileError error;

  Opened() = default;
  Opened(std::nullptr_t) {}  // NOLINT: no file, with no reason given
  Opened(std::unique_ptr<File> opened) : file(std::move(opened)) {}  // NOLINT: a result
  template <typename Derived>
  Opened(std::unique_ptr<Derived> opened) : file(std::move(opened)) {}  // NOLINT: a result
  Opened(FileError why) : error(std::move(why)) {}                      // NOLINT: a result

  explicit operator bool() const { return file != nullptr; }
  friend bool operator==(const Opened& opened, std::nullptr_t) { return opened.file == nullptr; }
  File* operator->() const { return file.get(); }
  File& operator*() const { return *file; }
};

}  // namespace luvic
