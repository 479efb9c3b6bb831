// Seeing a run's output while it is made: the file it writes the new text into is unnamed where
// the system has such files, so a test looks for it among the run's open files.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace luvic::test_support {

// Entries a run may leave in `directory` only by a fault: its named temporary files.
inline std::vector<std::string> stray_entries(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".luvic-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// True when process `pid` has a file open in `directory` that is unnamed (Linux shows it as
// "DIR/#INODE (deleted)") or has a temporary name: the new output, being written.
inline bool holds_output_stage(pid_t pid, const std::filesystem::path& directory) {
  std::error_code error;
  const std::string where = std::filesystem::canonical(directory, error).string() + "/";
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(where, 0) != 0) continue;
    const std::string name = target.substr(where.size());
    if (name.starts_with("#") || name.find(".luvic-") != std::string::npos) return true;
  }
  return false;
}

// Waits up to five seconds for holds_output_stage.
inline bool wait_for_output_stage(pid_t pid, const std::filesystem::path& directory) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds_output_stage(pid, directory)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace luvic::test_support
