// PosixFileSystem: the seam's files on a POSIX file system, DOS names included.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.hpp"

namespace luvic {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> open_text(const ShortText& name) override;
  std::unique_ptr<RecordFile> open_records(const ShortText& name) override;
  std::unique_ptr<OutputFile> create_output(const ShortText& name) override;
  std::string locate(const ShortText& name) override;
  std::string locate_output(const ShortText& name) override;
};

// The existing entry a DOS name stands for: the name as written when that entry exists, else
// each component matched ignoring case. Nothing when some component has no match.
std::optional<std::string> find_existing(const std::string& path);

// Where an output named `path` goes: its directories found as find_existing finds them, its last
// component an existing case-insensitive match or else as given. Nothing when a directory is
// missing.
std::optional<std::string> find_for_creating(const std::string& path);

}  // namespace luvic
