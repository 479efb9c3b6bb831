// Seeing a run's output while it is made: the file it writes the new text into is unnamed where
// the system has such files, so a test looks for it among the run's open files.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace luvic::test_support {

// How the program under test was built: with Linux's unnamed files and extended-attribute calls,
// or with the plain POSIX ways only (LUVIC_PORTABLE_POSIX, which its tests are given too).
#ifdef LUVIC_PORTABLE_POSIX
inline constexpr bool kProgramHasLinuxExtras = false;
#else
inline constexpr bool kProgramHasLinuxExtras = true;
#endif

// Entries a run may leave in `directory` only by a fault: its named temporary files.
inline std::vector<std::string> stray_entries(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".luvic-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The new output that process `pid` is writing in `directory`, as its open files show it: an
// unnamed file (Linux shows it as "DIR/#INODE (deleted)"), or one under a temporary name where
// the system or the program's build has no unnamed files.
enum class OutputStage { none, unnamed, named };

inline OutputStage output_stage(pid_t pid, const std::filesystem::path& directory) {
  std::error_code error;
  const std::string where = std::filesystem::canonical(directory, error).string() + "/";
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(where, 0) != 0) continue;
    const std::string name = target.substr(where.size());
    if (name.starts_with("#")) return OutputStage::unnamed;
    if (name.find(".luvic-") != std::string::npos) return OutputStage::named;
  }
  return OutputStage::none;
}

inline bool holds_output_stage(pid_t pid, const std::filesystem::path& directory) {
  return output_stage(pid, directory) != OutputStage::none;
}

// Whether process `pid` has ended (a child not yet waited for shows as a zombie).
inline bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || line.compare(after_name, 3, ") Z") == 0;
}

// Process `pid` and every process it started that runs still, as /proc shows them now.
inline std::vector<pid_t> process_tree(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (std::size_t at = 0; at < tree.size(); ++at) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(tree[at]) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream children(task.path() / "children");
      for (pid_t child = 0; children >> child;) tree.push_back(child);
    }
  }
  return tree;
}

// Waits up to five seconds for holds_output_stage of process `pid` or of one it started (the
// program under a tracer or a wrapper); false at once when `pid` has ended.
inline bool wait_for_output_stage(pid_t pid, const std::filesystem::path& directory) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const pid_t process : process_tree(pid)) {
      if (holds_output_stage(process, directory)) return true;
    }
    if (process_ended(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace luvic::test_support
