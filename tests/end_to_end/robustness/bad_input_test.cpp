// Bad input files and bad output names, end to end: every run ends by itself with status 0, in
// flat memory, the way the failure calls for, and changes no file it should not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/case_name.hpp"
#include "support/process.hpp"

namespace luvic::robustness {

namespace fs = std::filesystem;
using namespace luvic::test_support;  // the test kit

// A run started as a scheduler would start it; killed after this long.
constexpr std::chrono::seconds kDetachedLimit{20};
namespace {

// Large enough to be several times any buffer, small enough to read twice well within a test.
constexpr std::uintmax_t kSparseSize = 2ull << 30;
constexpr std::size_t kLongLine = 10u << 20;
// A run holding a 10 MB line whole would grow by that much over a run on the examples.
constexpr long kFlatMemoryGrowthKb = 4 * 1024;

// Each line leans on a different input: the count comes from the message base and the last
// variable from the taglines file, so a bad file shows up in its own line while the others stay as
// usual.
const std::string kTemplate = "Messages: $A\r\nMail for: $P\r\nTagline: $S\r\nThe end.\r\n";
const std::string kOldOutput = "the previous output\r\n";
const std::string kIoError = "\xE2\x96\xA0  I/O error!...\n";
// In the output file the mark is the single byte FE, whereas standard error gets its square as the
// three UTF-8 bytes of kIoError.
const std::string kNoTagline = "Tagline: \xFE No TagLiNe AvailaBle...\r\n";

// `endless`: a device that never ends (/dev/zero).
enum class Kind { directory, dangling_link, link_loop, garbage, long_line, sparse, endless };

// The seed is fixed, so every call gives the same 65,536 bytes and a failure can be repeated. The
// unsigned arithmetic wraps at 32 bits, and each byte is taken from bits 16 to 23: the first seed
// becomes 3554416254, which gives DC.
std::string garbage() {
  std::string bytes(64 * 1024, '\0');
  std::uint32_t seed = 12345;
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

// The digits repeat without any line end. As byte i is the digit i % 10, a piece cut at the wrong
// place differs from the expected one: the first 255 characters must end in 4.
std::string long_line() {
  std::string bytes(kLongLine, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('0' + i % 10);
  return bytes;
}

void make_bad(const fs::path& path, Kind kind) {
  fs::remove(path);
  switch (kind) {
    case Kind::directory:
      fs::create_directory(path);
      break;
    case Kind::dangling_link:
      fs::create_symlink("does-not-exist", path);
      break;
    case Kind::link_loop:
      fs::create_symlink(path.filename().string() + ".loop", path);
      fs::create_symlink(path.filename(), path.string() + ".loop");
      break;
    case Kind::garbage:
      write_file(path, garbage());
      break;
    case Kind::long_line:
      write_file(path, long_line());
      break;
    case Kind::sparse:
      write_file(path, "");
      fs::resize_file(path, kSparseSize);
      break;
    case Kind::endless:
      fs::create_symlink("/dev/zero", path);
      break;
  }
}

// A whole output: nothing but lines of at most 255 characters, each ended by CR LF.
void expect_whole(const std::string& output) {
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the output's last line has no CR LF";
    EXPECT_LE(end - at, 255u);
    // The search stopped at the first CR LF, so a CR found here stands alone. For CR CR LF the
    // pair is found at 1, and the piece before it still holds a CR.
    EXPECT_EQ(output.substr(at, end - at).find('\r'), std::string::npos);
    at = end + 2;
  }
}

struct BadInput {
  const char* name;
  const char* file;
  Kind kind;
  const char* message;  // on standard error; nullptr: the run writes its output
  // Looked for only when message is nullptr; rows that expect no particular text leave it out.
  std::string in_output = "";
};

const BadInput kBadInputs[] = {
    {"ConfigurationIsDirectory", "LUVIC.CFG", Kind::directory, "  LUVIC.CFG not found!\n"},
    {"ConfigurationIsDanglingLink", "LUVIC.CFG", Kind::dangling_link, "  LUVIC.CFG not found!\n"},
    {"ConfigurationIsLinkLoop", "LUVIC.CFG", Kind::link_loop, "  LUVIC.CFG not found!\n"},
    {"ConfigurationIsGarbage", "LUVIC.CFG", Kind::garbage, nullptr},
    {"ConfigurationIsOneLongLine", "LUVIC.CFG", Kind::long_line, nullptr, kNoTagline},
    {"ConfigurationIsSparse", "LUVIC.CFG", Kind::sparse, nullptr, kNoTagline},
    {"ConfigurationIsEndless", "LUVIC.CFG", Kind::endless, nullptr, kNoTagline},
    {"HostIsDirectory", "TSTHOST.EXE", Kind::directory, "  Requires TSTHOST...\n"},
    {"HostIsDanglingLink", "TSTHOST.EXE", Kind::dangling_link, "  Requires TSTHOST...\n"},
    {"HostIsLinkLoop", "TSTHOST.EXE", Kind::link_loop, "  Requires TSTHOST...\n"},
    {"HostIsGarbage", "TSTHOST.EXE", Kind::garbage, nullptr, "Messages: 8\r\n"},
    {"HostIsOneLongLine", "TSTHOST.EXE", Kind::long_line, nullptr, "Messages: 8\r\n"},
    {"HostIsSparse", "TSTHOST.EXE", Kind::sparse, nullptr, "Messages: 8\r\n"},
    {"MessageBaseIsDirectory", "TSTHOST.DMS", Kind::directory, "  TSTHOST.DMS not found!\n"},
    {"MessageBaseIsDanglingLink", "TSTHOST.DMS", Kind::dangling_link, "  TSTHOST.DMS not found!\n"},
    {"MessageBaseIsLinkLoop", "TSTHOST.DMS", Kind::link_loop, "  TSTHOST.DMS not found!\n"},
    {"MessageBaseIsGarbage", "TSTHOST.DMS", Kind::garbage, nullptr, "Messages: 512\r\n"},
    {"MessageBaseIsOneLongLine", "TSTHOST.DMS", Kind::long_line, nullptr,
     "Messages: 81920\r\nMail for: nobody, sorry\r\n"},
    {"MessageBaseIsSparse", "TSTHOST.DMS", Kind::sparse, nullptr,
     "Messages: 16777216\r\nMail for: nobody, sorry\r\n"},
    {"TaglinesAreDirectory", "TAGLINES.TXT", Kind::directory, nullptr, kNoTagline},
    {"TaglinesAreDanglingLink", "TAGLINES.TXT", Kind::dangling_link, nullptr, kNoTagline},
    {"TaglinesAreLinkLoop", "TAGLINES.TXT", Kind::link_loop, nullptr, kNoTagline},
    {"TaglinesAreGarbage", "TAGLINES.TXT", Kind::garbage, nullptr},
    {"TaglinesAreOneLongLine", "TAGLINES.TXT", Kind::long_line, nullptr,
     "Tagline: " + long_line().substr(0, 255 - 9) + "\r\n"},
    {"TaglinesAreSparse", "TAGLINES.TXT", Kind::sparse, nullptr,
     "Tagline: " + std::string(255 - 9, '\0') + "\r\n"},
    {"TaglinesAreEndless", "TAGLINES.TXT", Kind::endless, nullptr},
    {"TemplateIsDirectory", "LUVIC.TXT", Kind::directory, "Inputfile  : LUVIC.TXT NOT found!!!\n"},
    {"TemplateIsDanglingLink", "LUVIC.TXT", Kind::dangling_link,
     "Inputfile  : LUVIC.TXT NOT found!!!\n"},
    {"TemplateIsLinkLoop", "LUVIC.TXT", Kind::link_loop, "Inputfile  : LUVIC.TXT NOT found!!!\n"},
    {"TemplateIsGarbage", "LUVIC.TXT", Kind::garbage, nullptr},
    {"TemplateIsOneLongLine", "LUVIC.TXT", Kind::long_line, nullptr,
     long_line().substr(0, 255) + "\r\n"},
    {"TemplateIsSparse", "LUVIC.TXT", Kind::sparse, nullptr, std::string(255, '\0') + "\r\n"},
    // Read up to a bound, then the I/O error: the old output stays.
    {"TemplateIsEndless", "LUVIC.TXT", Kind::endless, "It does not end (64 MiB read from it)\n"},
};

// GoogleTest finds this by the parameter's namespace and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

class BadInputFile : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputFile, EndsAsItShouldAndChangesNothingElse) {
  const BadInput& bad = GetParam();
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  write_file(dir / "LUVIC.TXT", kTemplate);
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  // The baseline comes from the same directory with its files still good, so the bad file is the
  // one difference between the two runs.
  const long usual_memory_kb =
      run_luvic(dir, {.measure = true, .timeout = kDetachedLimit}).max_rss_kb;
  // The baseline run has replaced the output. Without the old text back, the check that the second
  // run wrote a new one would prove nothing.
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  make_bad(dir / bad.file, bad.kind);
  // Taken after make_bad, so that the bad file and the loop's second link count as already there.
  auto before = directory_entries(dir.path());

  ProcessResult run = run_luvic(dir, {.measure = true, .timeout = kDetachedLimit});

  ASSERT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited());
  EXPECT_EQ(run.exit_status, 0);
  // A baseline of zero would mean that nothing was measured, and the growth check below would be
  // meaningless.
  EXPECT_GT(usual_memory_kb, 0);
  EXPECT_LT(run.max_rss_kb - usual_memory_kb, kFlatMemoryGrowthKb)
      << "peak memory grows with the file: " << run.max_rss_kb << " KB against " << usual_memory_kb
      << " KB";
  EXPECT_EQ(run.out, "");
  auto after = directory_entries(dir.path());
  const std::string output = read_file(dir / "TSTLUVIC.TXT");
  if (bad.message) {
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    // The old output is among the entries, so this also shows that a failed run left it alone.
    EXPECT_EQ(after, before);
  } else {
    EXPECT_EQ(run.err, "");
    EXPECT_NE(output, kOldOutput);
    expect_whole(output);
    EXPECT_NE(output.find(bad.in_output), std::string::npos) << output.substr(0, 600);
    // The output's new text is the one change allowed. With it put into the earlier snapshot, the
    // comparison still catches an added, missing or altered file.
    for (auto& entry : before) {
      if (entry.first == "TSTLUVIC.TXT") entry.second = output;
    }
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(EachInputFile, BadInputFile, testing::ValuesIn(kBadInputs),
                         test_support::CaseName());

struct BadOutput {
  const char* name;
  std::string argument;
  const char* error;  // the message, or nullptr when the output is written elsewhere
};

// The pointers lead into kIoError, which is initialised above and lives as long as the table.
// NODIR is never created, while OUTDIR and the link OUT.TXT are set up by the test; writing to
// /dev/full fails as on a full disk.
const BadOutput kBadOutputs[] = {
    {"InMissingDirectory", "-O:NODIR\\OUT.TXT", kIoError.c_str()},
    {"NamingDirectory", "-O:OUTDIR", kIoError.c_str()},
    {"NamingTheTemplate", "-O:LUVIC.TXT", nullptr},
    {"DanglingLink", "-O:OUT.TXT", nullptr},
    {"DeviceFull", "-O:/dev/full", kIoError.c_str()},
};

void PrintTo(const BadOutput& bad, std::ostream* out) { *out << bad.name; }

class BadOutputName : public testing::TestWithParam<BadOutput> {};

TEST_P(BadOutputName, EndsAsItShouldAndChangesNothingElse) {
  const BadOutput& bad = GetParam();
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  write_file(dir / "LUVIC.TXT", kTemplate);
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  // Made for every case, not just the one that names it, so that the snapshots have the same shape
  // throughout.
  fs::create_directory(dir / "OUTDIR");
  fs::create_symlink("missing.txt", dir / "OUT.TXT");
  auto before = directory_entries(dir.path());

  ProcessResult run = run_luvic(dir, {.arguments = {bad.argument}, .timeout = kDetachedLimit});

  ASSERT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited());
  EXPECT_EQ(run.exit_status, 0);
  auto after = directory_entries(dir.path());
  if (bad.error) {
    EXPECT_NE(run.err.find(bad.error), std::string::npos) << run.err;
    EXPECT_EQ(after, before);
    return;
  }
  EXPECT_EQ(run.err, "");
  // The template is read whole before it is replaced; a link stays a link to its new file.
  const std::string written = bad.argument == "-O:LUVIC.TXT" ? "LUVIC.TXT" : "missing.txt";
  const std::string output = read_file(dir / written);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(output.rfind("Messages: 8\r\nMail for: ", 0), 0u) << output;
  expect_whole(output);
  // The written file is taken out of both snapshots because missing.txt is new while LUVIC.TXT was
  // there before. TSTLUVIC.TXT stays in the comparison: with another output named, it must keep
  // its old text.
  std::erase_if(after, [&](const auto& entry) { return entry.first == written; });
  std::erase_if(before, [&](const auto& entry) { return entry.first == written; });
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::is_symlink(dir / "OUT.TXT"));
}

// Standard output a pipe whose reader has gone: a write error like any other, not a death by
// SIGPIPE.
TEST(BadOutputName, StandardOutputToClosedPipe) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);  // no other run may hold its ends
  // Closed before the run starts, so its very first write already finds no reader.
  close(pipe_ends[0]);
  auto before = directory_entries(dir.path());

  ProcessResult run =
      run_luvic(dir, {.arguments = {"-O:"}, .output_fd = pipe_ends[1], .timeout = kDetachedLimit});

  EXPECT_TRUE(run.exited()) << "ended by a signal";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.err.find(kIoError), std::string::npos) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), before);
}

// The disk fills up part way through the output: the previous output stays, and nothing
// temporary is left behind.
TEST(BadOutputName, WritesFailPartWay) {
  ScratchDirectory dir = ScratchDirectory::with_steady_examples();
  // Each line is 102 bytes, so the loop stops after 10,281 lines, at 1,048,662 bytes. There is no
  // variable in them, so the output would be just as long.
  std::string big;
  while (big.size() < 1024 * 1024) big += std::string(100, 'x') + "\r\n";
  write_file(dir / "LUVIC.TXT", big);
  write_file(dir / "TSTLUVIC.TXT", kOldOutput);
  auto before = directory_entries(dir.path());

  ProcessResult run = run_luvic(dir, {.file_size_limit = 300 * 1024, .timeout = kDetachedLimit});

  EXPECT_TRUE(run.exited()) << "ended by a signal";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.err.find(kIoError), std::string::npos) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), before) << "the old output changed or a file was left";
}

// Runs the parameterised test once for each row; the two plain tests above take no parameter and
// run once each.
INSTANTIATE_TEST_SUITE_P(EachOutputName, BadOutputName, testing::ValuesIn(kBadOutputs),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic::robustness
