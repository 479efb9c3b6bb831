// Runs at once in one directory, and a reader beside them: the output is always one run's whole
// output, never a part or a mix, and no temporary file stays behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "support/process.hpp"

namespace luvic::robustness {

namespace fs = std::filesystem;
using namespace luvic::test_support;  // the test kit

// A run started as a scheduler would start it; killed after this long.
constexpr std::chrono::seconds kDetachedLimit{20};
namespace {

// A template of plain lines is its own output. Each is larger than one write of the output.
std::string plain_template(const std::string& tag) {
  std::string text;
  for (int line = 0; text.size() < 600 * 1024; ++line) {
    text += tag + " line " + std::to_string(line) + " " + std::string(80, tag[0]) + "\r\n";
  }
  return text;
}

std::vector<std::string> leftovers(const fs::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().find(".luvic-") != std::string::npos) {
      found.push_back(entry.path().filename().string());
    }
  }
  return found;
}

TEST(ConcurrentRuns, TwentyRunsAtOnceLeaveOneWholeOutput) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  std::set<std::string> outputs;
  for (int i = 0; i < 20; ++i) {
    // 'T', not "T": "T" + a string is a g++ 12 false positive at -O3 (-Wstringop-overflow).
    const std::string name = 'T' + std::to_string(i) + ".TXT";
    const std::string text = plain_template(std::string(1, static_cast<char>('A' + i)));
    write_file(dir / name, text);
    outputs.insert(text);
  }
  auto before = directory_entries(dir.path());

  std::vector<StartedProcess> runs;
  for (int i = 0; i < 20; ++i)
    runs.push_back(start_luvic(
        dir, {.arguments = {"-I:T" + std::to_string(i) + ".TXT"}, .timeout = kDetachedLimit}));
  for (const StartedProcess& run : runs) {
    ProcessResult finished = wait_process(run);
    EXPECT_FALSE(finished.timed_out);
    EXPECT_EQ(finished.exit_status, 0);
    EXPECT_EQ(finished.err, "");
  }

  EXPECT_EQ(outputs.count(read_file(dir / "TSTLUVIC.TXT")), 1u) << "not one run's whole output";
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
  auto after = directory_entries(dir.path());
  std::erase_if(after, [](const auto& entry) { return entry.first == "TSTLUVIC.TXT"; });
  std::erase_if(before, [](const auto& entry) { return entry.first == "TSTLUVIC.TXT"; });
  EXPECT_EQ(after, before);
}

// Fifty runs at once through a link to a file yet to be made: one of them makes it through the
// link, the others find it made, and every run writes it whole.
TEST(ConcurrentRuns, FiftyRunsThroughADanglingLinkAllSucceed) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  fs::create_symlink("MADE.TXT", dir / "TSTLUVIC.TXT");
  std::vector<StartedProcess> runs;
  for (int i = 0; i < 50; ++i) runs.push_back(start_luvic(dir, {.timeout = kDetachedLimit}));
  for (const StartedProcess& run : runs) {
    ProcessResult finished = wait_process(run);
    EXPECT_EQ(finished.exit_status, 0);
    EXPECT_EQ(finished.err, "");
  }
  EXPECT_TRUE(fs::is_symlink(dir / "TSTLUVIC.TXT"));
  EXPECT_NE(read_file(dir / "MADE.TXT").find("The end.\r\n"), std::string::npos);
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

TEST(ConcurrentRuns, ReaderNeverSeesPartOrMixOfOutputs) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  const std::string first = plain_template("first"), second = plain_template("second");
  write_file(dir / "A.TXT", first);
  write_file(dir / "B.TXT", second);
  write_file(dir / "TSTLUVIC.TXT", first);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, bad_reads{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = read_file(dir / "TSTLUVIC.TXT");
      if (seen != first && seen != second) ++bad_reads;
      ++reads;
    }
  });
  // 200 runs, 8 at a time, taking turns with the two templates.
  for (int wave = 0; wave < 25; ++wave) {
    std::vector<StartedProcess> runs;
    for (int i = 0; i < 8; ++i)
      runs.push_back(start_luvic(
          dir, {.arguments = {i % 2 ? "-I:B.TXT" : "-I:A.TXT"}, .timeout = kDetachedLimit}));
    for (const StartedProcess& run : runs) EXPECT_EQ(wait_process(run).exit_status, 0);
  }
  done = true;
  reader.join();

  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace luvic::robustness
