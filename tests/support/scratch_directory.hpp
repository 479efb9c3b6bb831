// A temporary directory for a test, removed with everything in it at its end; and reading and
// writing whole files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace luvic::test_support {

// Name to bytes.
using Files = std::map<std::string, std::string>;

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// What a directory holds: each entry's name with its contents, or its link target, or "<dir>".
std::vector<std::pair<std::string, std::string>> directory_entries(
    const std::filesystem::path& directory);

class ScratchDirectory {
 public:
  ScratchDirectory();  // empty
  // A copy of examples/: LUVIC.CFG, TSTHOST.EXE, TSTHOST.DMS, TAGLINES.TXT and LUVIC.TXT.
  static ScratchDirectory with_examples();
  // The same with a template without the time, the date and the tagline, which differ from run
  // to run.
  static ScratchDirectory with_steady_examples();
  ~ScratchDirectory();
  ScratchDirectory(ScratchDirectory&& other) noexcept;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void write(std::string_view name, std::string_view bytes) const;
  void remove(std::string_view name) const;
  bool exists(std::string_view name) const;
  std::string read(std::string_view name) const;
  // Every entry's name, hidden ones included, sorted.
  std::vector<std::string> names() const;
  // The regular files (links not followed) with their bytes.
  Files files() const;

 private:
  std::filesystem::path path_;
};

}  // namespace luvic::test_support
