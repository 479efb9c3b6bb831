// A test's temporary directory, and whole files read and written.
#include "support/scratch_directory.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process.hpp"

namespace luvic::test_support {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, without an error. Reading to the end instead of
// asking for the size also suits /proc files, which report size 0.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::pair<std::string, std::string>> directory_entries(const fs::path& directory) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    std::string what;
    if (entry.is_symlink()) {
      what = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      what = "<dir>";
    } else if (entry.file_size() > 64 * 1024 * 1024) {
      // '<', not "<": "<" + a string is a g++ 12 false positive at -O3 (-Wrestrict).
      what = '<' + std::to_string(entry.file_size()) + " bytes>";  // too big to compare whole
    } else {
      what = read_file(entry.path());
    }
    entries.emplace_back(name, what);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

ScratchDirectory::ScratchDirectory() {
  // An array and not a literal, as mkdtemp writes the chosen name into it.
  char name[] = "/tmp/luvic-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

// Expects a flat directory: copy_file throws on a subdirectory.
ScratchDirectory ScratchDirectory::with_examples() {
  ScratchDirectory directory;
  for (const fs::directory_entry& entry : fs::directory_iterator(examples_directory())) {
    fs::copy_file(entry.path(), directory.path_ / entry.path().filename());
  }
  return directory;
}

ScratchDirectory ScratchDirectory::with_steady_examples() {
  ScratchDirectory directory = with_examples();
  directory.write("LUVIC.TXT", "Messages: $A\r\nMail for: $P\r\nThe end.\r\n");
  return directory;
}

ScratchDirectory::~ScratchDirectory() {
  // A moved-from object has an empty path and owns nothing. Errors below are ignored because a
  // destructor must not throw.
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may leave entries without write permission; removal needs it on directories.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // An entry is visited before the walk enters it, so a locked directory is opened up in time.
    // Links are skipped because permissions follows them and would change a directory outside.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
  // A moved-from path has no guaranteed value; left set, it would make the old object delete the
  // directory the new one uses.
  other.path_.clear();
}

void ScratchDirectory::write(std::string_view name, std::string_view bytes) const {
  write_file(path_ / name, bytes);
}

// A missing entry is no error, but a directory that is not empty throws.
void ScratchDirectory::remove(std::string_view name) const { fs::remove(path_ / name); }

bool ScratchDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  // Does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

std::string ScratchDirectory::read(std::string_view name) const { return read_file(path_ / name); }

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Files ScratchDirectory::files() const {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    // is_regular_file follows links, hence the second test. Subdirectories are left out.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
  }
  return files;
}

}  // namespace luvic::test_support
