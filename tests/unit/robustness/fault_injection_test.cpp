// Every operation of a run on its files made to fail in turn: each run ends the way its failure
// calls for, changes no input, and leaves the old output or a whole new one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"
#include "support/host_files.hpp"

namespace luvic {
namespace {

const std::map<std::string, std::string>& kInputs = test_support::small_set_up();
constexpr int kTemplateLines = 3;
const std::string kOldOutput = "the previous output\r\n";
const std::string kOutput = "TSTLUVIC.TXT";

enum class Ending {
  configuration_missing,  // "  LUVIC.CFG not found!"
  host_missing,           // "  Requires TSTHOST..."
  base_missing,           // "  TSTHOST.DMS not found!"
  template_missing,       // "NOT found!!!" and the tone
  silent_end,             // no message, no output
  io_error,               // "■  I/O error!...", the old output kept
  io_error_written,       // "■  I/O error!...", though the new output has its name
  same_output,            // the failure goes unnoticed: the output a clean run writes
  whole_output,           // some value differs, but the output is written whole
};

// How the output is put in place: replaced by a new file, or written in place where its
// directory takes no new file.
enum class Way { any, replace, in_place };

// Whether the run finds an old output.
enum class Old { any, present, absent };

// Where each operation of a run happens, the n-th time it touches that file (0: every time),
// and how the run must end when it fails there.
struct FailurePoint {
  std::string event;
  int nth;
  Ending ending;
  Way way = Way::any;
  Old old = Old::any;
};
const FailurePoint kFailurePoints[] = {
    {"open LUVIC.CFG", 1, Ending::configuration_missing},
    {"read LUVIC.CFG", 0, Ending::whole_output},  // the text ends early: later items empty
    {"close LUVIC.CFG", 1, Ending::same_output},
    {"open TSTHOST.EXE", 1, Ending::host_missing},
    {"close TSTHOST.EXE", 1, Ending::host_missing},  // absent on any failure
    {"open TSTHOST.DMS", 1, Ending::base_missing},
    {"read TSTHOST.DMS", 0, Ending::whole_output},  // no record read: the no-mail text
    {"close TSTHOST.DMS", 1, Ending::same_output},
    {"open TAGS.TXT", 1, Ending::whole_output},  // the fixed text instead
    {"open TAGS.TXT", 2, Ending::whole_output},  // the second pass reads empty lines
    {"read TAGS.TXT", 0, Ending::whole_output},
    {"close TAGS.TXT", 0, Ending::same_output},
    {"open LUVIC.TXT", 1, Ending::template_missing},  // the probe
    {"close LUVIC.TXT", 1, Ending::template_missing},
    {"open LUVIC.TXT", 2, Ending::silent_end},
    {"read LUVIC.TXT", 0, Ending::io_error},
    {"close LUVIC.TXT", 2, Ending::same_output},  // after the output is in place
    {"open TSTLUVIC.TXT", 1, Ending::io_error},
    {"write TSTLUVIC.TXT", 0, Ending::io_error},
    {"flush TSTLUVIC.TXT", 0, Ending::io_error},
    {"close TSTLUVIC.TXT", 1, Ending::io_error},
    // The stage's close once it has the name: the new output stands, the run says so.
    {"close TSTLUVIC.TXT", 2, Ending::io_error_written, Way::replace},
    {"rename TSTLUVIC.TXT", 0, Ending::io_error},
    {"link TSTLUVIC.TXT", 0, Ending::io_error},
    {"stage TSTLUVIC.TXT", 0, Ending::io_error},  // the new text's, or the old text's kept apart
    {"sync TSTLUVIC.TXT", 0, Ending::io_error},   // the old text is put back when written in place
    // The old file's owner or attributes cannot be kept: it is written in place instead, as
    // decided before anything is written. A new file has nothing to be written in place.
    {"keep TSTLUVIC.TXT", 0, Ending::same_output, Way::any, Old::present},
    {"keep TSTLUVIC.TXT", 0, Ending::io_error, Way::any, Old::absent},
    {"lock TSTLUVIC.TXT", 0, Ending::io_error},
    {"truncate TSTLUVIC.TXT", 0, Ending::io_error},
    // The name is given but may not survive a power cut: the run says so.
    {"directory-sync TSTLUVIC.TXT", 0, Ending::io_error_written},
};

const char* message_of(Ending ending) {
  switch (ending) {
    case Ending::configuration_missing:
      return "  LUVIC.CFG not found!\n";
    case Ending::host_missing:
      return "  Requires TSTHOST...\n";
    case Ending::base_missing:
      return "  TSTHOST.DMS not found!\n";
    case Ending::template_missing:
      return "Inputfile  : LUVIC.TXT NOT found!!!\n";
    case Ending::io_error:
    case Ending::io_error_written:
      return "\xE2\x96\xA0  I/O error!...\n";
    default:
      return nullptr;
  }
}

struct FakeRun {
  FakePlatform fake;
  int status = -1;

  FakeRun(Way way, bool old_output, std::size_t read_chunk) {
    for (const auto& [name, bytes] : kInputs) fake.files.add_file(name, bytes);
    if (old_output) fake.files.add_file(kOutput, kOldOutput);
    if (way == Way::in_place) fake.files.close_directory("");
    fake.files.set_read_chunk(read_chunk);
    fake.random.draws = {2};
  }
  void go() {
    Platform platform = fake.platform();
    status = run_program({}, platform);  // no arguments: the default names
  }
};

// Each point of a clean run: the event ("write TSTLUVIC.TXT") and its occurrence on that file.
std::vector<std::pair<std::string, int>> points_of(const std::vector<std::string>& events) {
  std::vector<std::pair<std::string, int>> points;
  std::map<std::string, int> seen;
  for (const std::string& event : events) points.emplace_back(event, ++seen[event]);
  return points;
}

// The operation and the file an event names.
std::pair<FakeOperation, std::string> operation_of(const std::string& event) {
  const std::size_t blank = event.find(' ');
  for (FakeOperation operation : kFakeOperations) {
    if (event.compare(0, blank, operation_name(operation)) == 0) {
      return {operation, event.substr(blank + 1)};
    }
  }
  ADD_FAILURE() << "no operation named in " << event;
  return {FakeOperation::open, ""};
}

const FailurePoint* expectation_for(const std::pair<std::string, int>& point, Way way,
                                    bool old_output) {
  for (const FailurePoint& candidate : kFailurePoints) {
    if (candidate.event == point.first && (candidate.nth == 0 || candidate.nth == point.second) &&
        (candidate.way == Way::any || candidate.way == way) &&
        (candidate.old == Old::any || (candidate.old == Old::present) == old_output)) {
      return &candidate;
    }
  }
  return nullptr;
}

int lines_in(const std::string& bytes) {
  int lines = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

class FaultInjection : public testing::TestWithParam<std::tuple<Way, bool, std::size_t>> {};

TEST_P(FaultInjection, EveryFailingOperationEndsTheRunSoundly) {
  const auto [way, old_output, read_chunk] = GetParam();
  FakeRun clean(way, old_output, read_chunk);
  clean.go();
  ASSERT_TRUE(clean.fake.errors.written.empty()) << clean.fake.errors.written;
  const std::string clean_output = clean.fake.files.file(kOutput).value_or("");
  ASSERT_EQ(lines_in(clean_output), kTemplateLines);

  int injected = 0;
  for (const auto& point : points_of(clean.fake.files.events())) {
    {
      const FailurePoint* expected = expectation_for(point, way, old_output);
      ASSERT_NE(expected, nullptr) << "no expectation for " << point.first << " #" << point.second;
      SCOPED_TRACE(point.first + " #" + std::to_string(point.second) + " fails");

      FakeRun run(way, old_output, read_chunk);
      const auto [operation, file] = operation_of(point.first);
      run.fake.files.fail(operation, file, point.second);
      run.go();
      ++injected;

      EXPECT_EQ(run.status, 0);
      for (const auto& [name, bytes] : kInputs) EXPECT_EQ(run.fake.files.file(name), bytes) << name;
      std::vector<std::string> names = clean.fake.files.names();
      const std::optional<std::string> output = run.fake.files.file(kOutput);
      const std::string& log = run.fake.errors.written;
      if (const char* message = message_of(expected->ending)) {
        EXPECT_NE(log.find(message), std::string::npos) << "log:\n" << log;
      } else {
        EXPECT_EQ(log, "");
      }
      EXPECT_EQ(run.fake.speaker.events.empty(), expected->ending != Ending::template_missing);

      switch (expected->ending) {
        case Ending::same_output:
          EXPECT_EQ(output, clean_output);
          break;
        case Ending::io_error_written:
          // The reason says what stands: never "the old file as it was".
          EXPECT_NE(log.find("The new output is in place"), std::string::npos) << log;
          EXPECT_EQ(output, clean_output);
          break;
        case Ending::whole_output:
          ASSERT_TRUE(output.has_value());
          EXPECT_EQ(lines_in(*output), kTemplateLines);
          EXPECT_EQ(output->substr(output->size() - 2), "\r\n");
          break;
        default:  // the run ended before its output was in place: the old one stays
          if (old_output) {
            EXPECT_EQ(output, kOldOutput);
          } else {
            EXPECT_FALSE(output.has_value());
            std::erase(names, kOutput);
          }
      }
      EXPECT_EQ(run.fake.files.names(), names) << "a file was left behind or removed";
    }
  }
  // Reads come in small pieces, so each file is read many times over.
  EXPECT_GT(injected, 20);
}

INSTANTIATE_TEST_SUITE_P(OldOutputAndReadSize, FaultInjection,
                         // Without an old output there is nothing to write in place: a closed
                         // directory then takes nothing, the I/O error, tested apart.
                         testing::Values(std::tuple{Way::replace, false, std::size_t{7}},
                                         std::tuple{Way::replace, false, std::size_t{4096}},
                                         std::tuple{Way::replace, true, std::size_t{7}},
                                         std::tuple{Way::replace, true, std::size_t{4096}},
                                         std::tuple{Way::in_place, true, std::size_t{7}},
                                         std::tuple{Way::in_place, true, std::size_t{4096}}),
                         [](const testing::TestParamInfo<FaultInjection::ParamType>& info) {
                           return std::string(std::get<0>(info.param) == Way::replace ? "Replaced"
                                                                                      : "InPlace") +
                                  (std::get<1>(info.param) ? "OldOutput" : "NoOldOutput") +
                                  "Reads" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace luvic
