// check_setup: each file a run needs, found through the run's own stages, and a plain report.
#include "run/check_setup.hpp"

#include <cstdint>
#include <string>

#include "common/end_run.hpp"
#include "common/run_state.hpp"
#include "common/text_reader.hpp"
#include "config/read_configuration.hpp"
#include "host/pick_tagline.hpp"
#include "host/scan_message_base.hpp"
#include "platform/cp437.hpp"
#include "run/check_host_present.hpp"
#include "run/configuration_items.hpp"
#include "run/utf8_letters.hpp"
#include "run/version.hpp"
#include "screen/console.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

namespace {

// Builds a text report on the files a run uses by handing them to the run's own readers and
// stages, then looking at line ends and character codes besides. One RunState passes through it
// all: the command line is parsed into it first, the configuration is read into it next, and the
// message base, tagline, template and output checks take their names or results from there, so
// that order must stay. Each check adds lines to one Report, whose two counts decide the closing
// summary and the exit code; a failed check does not stop the later ones.
constexpr char kLineFeed = 10;

// The report as it grows, with the count of what a run would miss or what looks wrong.
class Report {
 public:
  void line(const std::string& text) { text_ += text + "\n"; }
  // Counts once per call, so the further lines of a longer warning go through line() and leave the
  // count alone.
  void warning(const std::string& text) {
    line("    warning: " + text);
    ++warnings_;
  }
  void missing(const std::string& text) {
    line("    MISSING: " + text);
    ++missing_;
  }
  // The program's own texts and names are code page 437; the report is UTF-8.
  static std::string shown(const ShortText& text) { return cp437_to_utf8(text.view()); }
  static std::string quoted(const ShortText& text) { return "\"" + shown(text) + "\""; }

  int warnings() const { return warnings_; }
  int missing() const { return missing_; }
  const std::string& text() const { return text_; }

 private:
  // Grows in memory and is written in one go at the end of check_setup; the counts go up only
  // together with a line that says why.
  std::string text_;
  int warnings_ = 0;
  int missing_ = 0;
};

// "not found (No such file or directory)": why a file cannot be opened, in the system's words.
std::string cannot_open(const FileError& error) {
  // An error of another kind reads "cannot be opened (reason)"; without a reason the brackets are
  // left out too.
  const std::string what =
      error.kind == FileErrorKind::not_found ? "not found" : "cannot be opened";
  return error.reason.empty() ? what : what + " (" + error.reason + ")";
}

std::string padded(std::string text, std::size_t width) {
  // The test also guards the subtraction: both sizes are unsigned, so a text longer than `width`
  // would wrap round to a huge count. Such a text comes back whole, not cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// "NAME" when the name stands for a file of that very name, else "NAME (found as path)".
std::string resolved(const ShortText& name, const std::string& path) {
  std::string shown = Report::shown(name);
  // A name LUVIC.CFG located as luvic.cfg gives "LUVIC.CFG (found as luvic.cfg)", so a difference
  // in case alone is shown as well.
  return path == shown ? shown : shown + " (found as " + path + ")";
}

// A stage of the real run, against a console nobody sees: false when it would end the run.
template <typename Stage>
bool stage_completes(Stage stage) {
  // Made anew for each stage and dropped on return, so what a stage writes to its console never
  // gets into the report. Only RunEnded is caught; another exception passes through to the caller.
  TextScreen screen;
  Console console(screen);
  try {
    stage(console);
    return true;
  } catch (const RunEnded&) {
    return false;
  }
}

// A line holding a line feed is the sign of Linux line ends, which DOS text does not know: the
// number of the first such line among the first `lines` (from the start of the file), or 0.
std::uint64_t first_line_with_line_feed(InputFile& file, std::uint64_t lines) {
  // Rewinds first, so callers may have read the file to any point. A file that cannot be rewound
  // gives 0, the same answer as one without line feeds.
  if (!file.seek(0)) return 0;
  TextReader reader(file);
  while (reader.lines_read() < lines && !reader.ended()) {
    if (reader.read_line().view().find(kLineFeed) != std::string_view::npos) {
      // Taken after the read, so the first line is number 1 and 0 stays free to mean none.
      return reader.lines_read();
    }
  }
  return 0;
}

constexpr std::uint64_t kAllLines = UINT64_MAX;
constexpr std::size_t kShownLength = 60;

// The host reads code page 437: a file saved as UTF-8 by a Linux editor reaches it with two
// characters for each accented letter. Warns at the first such line, with the fix.
void check_code_page(InputFile& file, const std::string& what, const std::string& path,
                     Report& report) {
  // Starts again from the top whatever was read before, and leaves the file open: the caller
  // closes it.
  if (!file.seek(0)) return;
  TextReader reader(file);
  std::uint64_t first = 0;
  std::uint64_t count = 0;
  ShortText first_line;
  while (!reader.ended()) {
    const ShortText line = reader.read_line();
    if (!holds_utf8_letters(line.view())) continue;
    // Only the first such line is kept, cut to kShownLength for the report; the later ones are
    // just counted, so a file with many gives one warning.
    if (first == 0) {
      first = reader.lines_read();
      first_line = line.first(kShownLength);
    }
    ++count;
  }
  if (first == 0) return;
  // The same bytes are shown twice: as they stand, which the UTF-8 report displays as meant, and
  // through code page 437, as the host sees them. An é saved as C3 A9 appears first as é, then as
  // ├⌐.
  report.warning(what + " line " + std::to_string(first) + " is UTF-8 text: \"" +
                 std::string(first_line.view()) + "\" reaches the host as " +
                 Report::quoted(first_line) +
                 (count > 1 ? " (" + std::to_string(count) + " such lines)" : ""));
  report.line("             the host reads code page 437; convert the file with");
  report.line("             iconv -f UTF-8 -t CP437 '" + path + "' > x.437 && mv x.437 '" + path +
              "'");
}

void check_configuration(FileSystem& files, RunState& state, Report& report) {
  const ShortText name(kConfigurationFile);
  Opened<InputFile> file = files.open_text(name.view());
  // Without the file the later checks still run, on the state as the command line and its defaults
  // left it.
  if (!file) {
    report.line("LUVIC.CFG");
    report.missing(cannot_open(file.error) + ": a run ends at once with \"LUVIC.CFG not found!\"");
    return;
  }
  report.line("LUVIC.CFG      " + resolved(name, files.locate(name.view())));
  TextReader reader(*file);
  // Puts the items' values in `state` and returns the line each was read from, which
  // configuration_items below joins with the values.
  const ConfigurationLines lines = read_configuration_items(reader, state);
  // The items' lines, or all of the text when it ended before the last item.
  const std::uint64_t read = lines.tagline_file == 0 ? kAllLines : lines.tagline_file;
  if (std::uint64_t line = first_line_with_line_feed(*file, read)) {
    report.warning("line " + std::to_string(line) + " holds line feeds: LUVIC.CFG's lines " +
                   "must end with CR LF (DOS line ends), else they read as one line");
  }
  check_code_page(*file, "LUVIC.CFG", files.locate(name.view()), report);
  file->close();

  for (const ConfigurationItem& item : configuration_items(state, lines)) {
    if (item.line == 0) {
      report.line("               " + padded(std::string(item.name), 14) + "-");
      report.warning("LUVIC.CFG ends before " + std::string(item.name) +
                     ": it and every item after it stay empty");
      return;
    }
    const std::string number = std::to_string(item.line);
    // Right-aligns the number in three places: 7 gets two spaces and 42 one. The size test keeps a
    // number of four digits or more from wrapping the unsigned subtraction.
    report.line("  line " + std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number +
                "  " + padded(std::string(item.name), 14) + Report::quoted(item.value));
    for (const std::string& warning : item_warnings(item)) {
      report.warning("line " + std::to_string(item.line) + " " + warning);
    }
  }
}

void check_host(FileSystem& files, Report& report) {
  const ShortText name(kHostProgramFile);
  if (stage_completes([&](Console& console) { check_host_present(files, console); })) {
    report.line("TSTHOST.EXE    " + resolved(name, files.locate(name.view())));
  } else {
    report.line("TSTHOST.EXE");
    report.missing(cannot_open(files.open_text(name.view()).error) +
                   ": a run ends with \"Requires TSTHOST...\"");
  }
}

void check_message_base(FileSystem& files, RunState& state, Report& report) {
  const ShortText name(kMessageBaseFile);
  // The scan gets the shared state, so the count and the mail calls below may be read only after
  // it has completed.
  if (!stage_completes([&](Console& console) { scan_message_base(state, files, console); })) {
    report.line("TSTHOST.DMS");
    report.missing(cannot_open(files.open_records(name.view()).error) +
                   ": a run ends with \"TSTHOST.DMS not found!\"");
    return;
  }
  report.line("TSTHOST.DMS    " + resolved(name, files.locate(name.view())) + ": " +
              std::to_string(state.active_count) + " messages ($A)");
  report.line("               personal mail ($P): " + Report::quoted(state.mail_calls));
}

void check_taglines(FileSystem& files, const RunState& state, Report& report) {
  const ShortText& name = state.tagline_file;
  Opened<InputFile> file;
  // With no name nothing is opened and `file` stays empty, so both cases share the branch below;
  // file.error is looked at only when there was a name to open.
  if (!name.empty()) file = files.open_text(name.view());
  if (!file) {
    report.line("tagline file   " + (name.empty() ? std::string("(none)") : Report::shown(name)));
    report.warning((name.empty() ? std::string("none named") : cannot_open(file.error)) +
                   ": every run shows " + Report::quoted(ShortText(kNoTagline)));
    return;
  }
  TextReader reader(*file);
  const std::uint64_t count = reader.count_lines().lines;
  const bool line_feeds = first_line_with_line_feed(*file, 1) != 0;
  report.line("tagline file   " + resolved(name, files.locate(name.view())) + ": " +
              std::to_string(count) + (count == 1 ? " line" : " lines"));
  check_code_page(*file, "the tagline file's", files.locate(name.view()), report);
  file->close();
  if (line_feeds) {
    report.warning(
        "its lines end with line feeds alone: luvic reads it as one line, so every "
        "run shows the same tagline (DOS line ends, CR LF, are needed)");
  }
}

void check_template(FileSystem& files, const RunState& state, Report& report) {
  const ShortText& name = state.input_name;
  // Standard input is not touched here, so nothing is said about its line ends or characters.
  if (name.empty()) {
    report.line("template       standard input (-I:), read by the run to its end");
    return;
  }
  // The typed name is the one opened and located; input_name serves only for display.
  Opened<InputFile> file = files.open_text(state.typed_input_name.view());
  if (!file) {
    report.line("template       " + Report::shown(name));
    report.missing(cannot_open(file.error) + ": a run shows \"NOT found!!!\" and writes no output");
    return;
  }
  const bool line_feeds = first_line_with_line_feed(*file, 1) != 0;
  const std::string path = files.locate(state.typed_input_name.view());
  report.line("template       " + resolved(name, path) + ": can be opened");
  check_code_page(*file, "the template's", path, report);
  file->close();
  if (line_feeds) {
    report.warning(
        "its lines end with line feeds alone: luvic reads it as one line and the "
        "output has one line (DOS line ends, CR LF, are needed)");
  }
}

void check_output(FileSystem& files, const RunState& state, Report& report) {
  const ShortText& name = state.output_name;
  if (name.empty()) {
    report.line("output         standard output (-O:)");
    return;
  }
  // Asks only how the output would be put in place. Of the four ways only `refuse` counts against
  // the setup; the others are described and leave both counts as they are.
  const OutputPlan plan = files.plan_output(state.typed_output_name.view());
  switch (plan.way) {
    case OutputWay::refuse:
      report.line("output         " + Report::shown(name));
      report.missing("cannot be written (" + plan.error.reason +
                     "): a run shows \"I/O error!...\" and keeps the old output");
      return;
    case OutputWay::replace:
      report.line("output         " + resolved(name, plan.path) +
                  ": replaced whole by a new file, synced before it takes the name");
      return;
    case OutputWay::in_place:
      report.line("output         " + resolved(name, plan.path) + ": written in place, since " +
                  plan.why);
      report.line(
          "               (the new text is made in full elsewhere first, then copied "
          "over the old one under a lock)");
      return;
    case OutputWay::direct:
      report.line("output         " + resolved(name, plan.path) +
                  ": not a regular file, written directly");
      return;
  }
}

}  // namespace

// Runs the checks in the order their shared state needs, writes the report and returns the exit
// code.
int check_setup(Arguments arguments, FileSystem& files) {
  RunState state;
  parse_command_line(arguments, state);
  Report report;
  report.line("luvic " + std::string(kVersion) + " --check: what a run in this directory finds");
  report.line("");
  check_configuration(files, state, report);
  // Taken before the other checks add warnings of their own, so the advice on line positions
  // appears only when the configuration itself caused one. A configuration that could not be
  // opened counts as missing and does not bring it up.
  const bool configuration_warned = report.warnings() > 0;
  check_host(files, report);
  check_message_base(files, state, report);
  check_taglines(files, state, report);
  check_template(files, state, report);
  check_output(files, state, report);
  report.line("");
  if (report.warnings() == 0 && report.missing() == 0) {
    report.line("All is in place: a run finds everything it needs.");
  } else {
    report.line(std::to_string(report.missing()) + " missing, " +
                std::to_string(report.warnings()) + " warning(s).");
    if (configuration_warned) {
      report.line("LUVIC.CFG is read by line position: one line too many or too few among the");
      report.line("names moves every later item. Look at the lines above the first warning.");
    }
  }

  std::unique_ptr<OutputFile> out = files.create_output("");
  // Stops at the first step that fails: nothing is written without an output, and nothing
  // committed after a failed write.
  const bool written = out && out->write(report.text()) && out->commit();
  // The conditional applies to the whole chain: 0 needs a report fully written and both counts at
  // zero, so a single warning gives 1, and so does a good setup whose report could not be written.
  return written && report.warnings() == 0 && report.missing() == 0 ? 0 : 1;
}

}  // namespace luvic
