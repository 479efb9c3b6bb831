// Fuzz target: the whole run on the in-memory platform with any files, arguments and one failing
// file operation. It must end with 0, change no file but its output, never leave a partial
// output, and send the terminal nothing but the painter's bytes.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "platform/shared/dos_name.hpp"
#include "require.hpp"
#include "run/command_line.hpp"
#include "run/run_program.hpp"
#include "support/terminal_emulator.hpp"

namespace {

// The input is sections separated by "\n@@\n": the control bytes, the first and second
// argument, LUVIC.CFG, TSTHOST.DMS, TAGLINES.TXT, LUVIC.TXT, standard input, the old output.
std::vector<std::string> sections(std::string_view input) {
  static constexpr std::string_view kSeparator = "\n@@\n";
  std::vector<std::string> parts;
  while (parts.size() < 8) {
    std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(input);
  parts.resize(9);
  return parts;
}

std::uint8_t control(const std::string& bytes, std::size_t i, std::uint8_t fallback) {
  return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : fallback;
}

bool printable_lines(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      ++at;
      continue;
    }
    std::size_t n = luvic::test_support::printable_utf8(text.substr(at));
    if (n == 0) return false;
    at += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  std::vector<std::string> part =
      sections(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& flags = part[0];
  const std::uint8_t present = control(flags, 0, 0xFF);
  const std::uint8_t fault_operation = control(flags, 1, 0xFF);
  const std::uint8_t fault_occurrence = control(flags, 2, 1);
  const std::uint8_t chunk = control(flags, 3, 0);
  const std::uint8_t date = control(flags, 4, 0);
  const std::uint8_t draw = control(flags, 5, 0);
  const std::uint8_t argument_count = control(flags, 6, 2) % 4;

  FakePlatform fake;
  FakeFileSystem& files = fake.files;
  const char* kNames[] = {"LUVIC.CFG", "TSTHOST.DMS", "TAGLINES.TXT", "LUVIC.TXT"};
  if (present & 0x01) files.add_file(kNames[0], part[3]);
  if (present & 0x02) files.add_file("TSTHOST.EXE", "MZ");
  if (present & 0x04) files.add_file(kNames[1], part[4]);
  if (present & 0x08) files.add_file(kNames[2], part[5]);
  if (present & 0x10) files.add_file(kNames[3], part[6]);
  if (present & 0x20) files.add_file("TSTLUVIC.TXT", part[8]);
  files.set_standard_input(part[7]);
  if (chunk > 0) files.set_read_chunk(chunk);
  // A fault on one file's operation: the files of a run, standard input and output included.
  const char* kFaultFiles[] = {"LUVIC.CFG",    "TSTHOST.EXE", "TSTHOST.DMS",
                               "TAGLINES.TXT", "LUVIC.TXT",   "TSTLUVIC.TXT",
                               "X.TXT",        "<stdin>",     "<stdout>"};
  if (fault_operation < std::size(kFakeOperations)) {
    files.fail(kFakeOperations[fault_operation],
               kFaultFiles[(fault_occurrence >> 4) % std::size(kFaultFiles)],
               fault_occurrence % 16 + 1);
  }
  fake.terminal.is_present = (present & 0x40) != 0;
  fake.memory.fails = (present & 0x80) == 0 && (date & 0x80) != 0;
  fake.clock.dates = {{2026, static_cast<std::uint16_t>(date % 13),
                       static_cast<std::uint16_t>(date % 3 == 0 ? 1 : date % 32),
                       static_cast<std::uint16_t>(date % 7)}};
  fake.random.draws = {draw};

  std::vector<std::string_view> arguments{part[1], part[2], "-O:X.TXT"};
  arguments.resize(argument_count);
  std::vector<std::string> names_before = files.names();
  std::vector<std::optional<std::string>> before;
  for (const std::string& name : names_before) before.push_back(files.file(name));

  Platform platform = fake.platform();
  ScreenAtEnd at_end;
  require(run_program(arguments, platform, &at_end) == 0);
  // Every end of a run leaves the normal colours in force and the cursor on the screen.
  require(at_end.current_attribute == at_end.normal_attribute);
  require(at_end.cursor.column >= 1 && at_end.cursor.column <= 80);
  require(at_end.cursor.row >= 1 && at_end.cursor.row <= 25);

  // Only the file the output name stands for may be new or changed.
  RunState parsed;
  parse_command_line(arguments, parsed);
  std::string output;
  if (!parsed.output_name.empty()) {
    output = files.locate(parsed.output_name.view());
    if (output.empty()) output = dos_path(parsed.output_name.view());
  }
  std::vector<std::string> names_after = files.names();
  for (const std::string& name : names_after) {
    auto it = std::find(names_before.begin(), names_before.end(), name);
    if (it == names_before.end()) {
      require(name == output);
      continue;
    }
    if (files.file(name) != before[it - names_before.begin()]) require(name == output);
  }
  require(names_after.size() >= names_before.size());

  // A written output is whole: every line ended with CR LF.
  auto old_output = std::find(names_before.begin(), names_before.end(), output);
  const bool changed = old_output == names_before.end() ||
                       files.file(output) != before[old_output - names_before.begin()];
  if (!output.empty() && files.file(output) && changed) {
    const std::string written = *files.file(output);
    if (!written.empty()) require(written.substr(written.size() - 2) == "\r\n");
  }
  if (!parsed.output_name.empty()) require(files.standard_output().empty());

  if (fake.terminal.is_present) {
    // On a terminal, standard error gets only a failed run's reason line, after the picture.
    const std::string& reason = fake.errors.written;
    require(reason.empty() || (reason.starts_with("luvic: ") &&
                               reason.find('\n') == reason.size() - 1 && printable_lines(reason)));
    std::size_t from = 0;
    for (std::size_t to : fake.terminal.paints) {
      test_support::TerminalEmulator seen(fake.terminal.terminal_size.rows,
                                          fake.terminal.terminal_size.columns, /*final_bell=*/true);
      seen.feed(std::string_view(fake.terminal.written).substr(from, to - from));
      require(seen.problems().empty() && seen.glyphs_before_any_move() == 0);
      from = to;
    }
  } else {
    require(fake.terminal.written.empty());
    require(printable_lines(fake.errors.written));
    // A run that reports an I/O error has left the old output as it was, but where its reason
    // says the new output is in place already (unconfirmed on the disk).
    if (fake.errors.written.find("I/O error") != std::string::npos && !output.empty() &&
        fake.errors.written.find("The new output is in place") == std::string::npos) {
      auto it = std::find(names_before.begin(), names_before.end(), output);
      const std::optional<std::string> old =
          it == names_before.end() ? std::nullopt : before[it - names_before.begin()];
      require(files.file(output) == old);
    }
  }
  return 0;
}
