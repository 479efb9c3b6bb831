// check_setup: each file a run needs, found through the run's own stages, and a plain report.
#include "run/check_setup.hpp"

#include <cstdint>
#include <string>

#include "common/run_state.hpp"
#include "config/read_configuration.hpp"
#include "host/pick_tagline.hpp"
#include "host/scan_message_base.hpp"
#include "platform/interfaces/random_source.hpp"
#include "platform/shared/cp437.hpp"
#include "run/check_files.hpp"
#include "run/check_host_present.hpp"
#include "run/configuration_items.hpp"
#include "run/fit_columns.hpp"
#include "run/lines_seen.hpp"
#include "run/unseen_screen.hpp"
#include "run/version.hpp"
#include "run/where_to_look.hpp"
#include "text/expand_template.hpp"

namespace luvic {

namespace {

// Where a file's name and what was found stand, after its label ("LUVIC.CFG      ").
constexpr std::size_t kValueColumn = 15;
// Where an item's quoted value goes on, after "  line  10  Tuesday       \"".
constexpr std::size_t kItemValueColumn = 27;
// Where an in-place output's lines go on, under "    written in place, since".
constexpr std::size_t kWayColumn = 6;
// Where the text of a warning stands, after "    warning: ".
constexpr std::size_t kNoteColumn = 13;

// The report as it grows, with the count of what a run would miss or what looks wrong. Every
// line fits 80 columns: a longer one goes on in the next, indented to its text.
class Report {
 public:
  void line(const std::string& text, std::size_t indent = kValueColumn) {
    text_ += fit_columns(text, indent);
  }
  // A shell command to copy as it stands: never broken.
  void command(const std::string& text) { text_ += text + "\n"; }
  void warning(const std::string& text) {
    line("    warning: " + text, kNoteColumn);
    ++warnings_;
  }
  void missing(const std::string& text) {
    line("    MISSING: " + text, kNoteColumn);
    ++missing_;
  }
  // An output a run cannot write because it, or its file system, is read-only.
  void read_only(const std::string& text) {
    line("    read-only: " + text, kValueColumn);
    ++read_only_;
  }
  // The program's own texts and names are code page 437; the report is UTF-8.
  static std::string shown(const ShortText& text) { return cp437_to_utf8(text.view()); }
  // '"' as chars: "\"" + a string is a g++ 12 false positive at -O3 (-Wrestrict).
  static std::string quoted(const ShortText& text) { return '"' + shown(text) + '"'; }

  int warnings() const { return warnings_; }
  int missing() const { return missing_; }
  int read_only() const { return read_only_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int warnings_ = 0;
  int missing_ = 0;
  int read_only_ = 0;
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
  // The system's bytes may hold anything, an escape sequence too: shown as a reason line shows
  // them.
  return path == shown ? shown : shown + " (found as " + printable_name(path) + ")";
}

// Draws 0, the last line, which the counting pass has read already.
class LastLineDraw final : public RandomSource {
 public:
  std::uint64_t below(std::uint64_t) override { return 0; }
};

// The host reads code page 437: a file saved as UTF-8 by a Linux editor reaches it with two
// characters for each accented letter. Warns at the first such line the stage read, with the fix.
void check_code_page(const LinesSeen& seen, const std::string& what, const std::string& path,
                     Report& report) {
  if (seen.first_utf8_line() == 0) return;
  const ShortText& first_line = seen.first_utf8_text();
  const std::uint64_t count = seen.utf8_lines();
  // Shown as the editor shows it, but never with a raw control byte (a line feed of a file with
  // Linux line ends) that would break the report's lines or reach the terminal.
  report.warning(what + " line " + std::to_string(seen.first_utf8_line()) + " is UTF-8 text: \"" +
                 printable_name(first_line.view()) + "\" reaches the host as " +
                 Report::quoted(first_line) +
                 (count > 1 ? " (" + std::to_string(count) + " such lines)" : ""));
  report.line("             the host reads code page 437; convert the file with", kNoteColumn);
  report.command("             iconv -f UTF-8 -t CP437 '" + path + "' > x.437 &&");
  report.command("             mv x.437 '" + path + "'");
}

// What the check of LUVIC.CFG found, beyond its lines in the report.
struct ConfigurationFound {
  bool present = false;
  // A sign of a line too many or too few above an item (shift_sign, or the text ending before an
  // item) that line feeds in the items' lines do not explain.
  bool shifted = false;
};

ConfigurationFound check_configuration(FileSystem& files, RunState& state, Console& console,
                                       Report& report) {
  const ShortText name(kConfigurationFile);
  ConfigurationLines lines;
  // The stage reads the items' lines, or all of the text when it ends before the last item.
  LinesSeen seen;
  const StageOutcome read = read_configuration(state, files, console, &lines, &seen);
  if (read.run_ends()) {
    report.line("LUVIC.CFG");
    report.missing(cannot_open(read.reason()) +
                   ": a run ends at once with \"LUVIC.CFG not found!\"");
    return {};
  }
  report.line("LUVIC.CFG      " + resolved(name, files.locate(name.view())));
  const std::uint64_t line_feed_line = seen.first_line_feed();
  if (line_feed_line != 0) {
    report.warning("line " + std::to_string(line_feed_line) + " holds line feeds: LUVIC.CFG's " +
                   "lines must end with CR LF (DOS line ends), else they read as one line");
  }
  check_code_page(seen, "LUVIC.CFG", files.locate(name.view()), report);

  ConfigurationFound found{.present = true};
  // Lines run together by their line feeds move the items too, but that warning says why.
  const bool line_feeds_explain = line_feed_line != 0;
  for (const ConfigurationItem& item : configuration_items(state, lines)) {
    if (item.line == 0) {
      report.line("               " + padded(std::string(item.name), 14) + "-");
      report.warning("LUVIC.CFG ends before " + std::string(item.name) +
                     ": it and every item after it stay empty");
      found.shifted = !line_feeds_explain;
      return found;
    }
    const std::string number = std::to_string(item.line);
    report.line("  line " + std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number +
                    "  " + padded(std::string(item.name), 14) + Report::quoted(item.value),
                kItemValueColumn);
    for (const std::string& warning : item_warnings(item)) {
      report.warning("line " + std::to_string(item.line) + " " + warning);
    }
    if (shift_sign(item) && !line_feeds_explain) found.shifted = true;
  }
  return found;
}

// True when the host program is there.
bool check_host(FileSystem& files, Console& console, Report& report) {
  const ShortText name(kHostProgramFile);
  const StageOutcome host = check_host_present(files, console);
  if (!host.run_ends()) {
    report.line("TSTHOST.EXE    " + resolved(name, files.locate(name.view())));
  } else {
    report.line("TSTHOST.EXE");
    report.missing(cannot_open(host.reason()) + ": a run ends with \"Requires TSTHOST...\"");
  }
  return !host.run_ends();
}

// True when the message base is there and can be read.
bool check_message_base(FileSystem& files, RunState& state, Console& console, Report& report) {
  const ShortText name(kMessageBaseFile);
  const StageOutcome base = scan_message_base(state, files, console);
  if (base.run_ends()) {
    report.line("TSTHOST.DMS");
    report.missing(cannot_open(base.reason()) + ": a run ends with \"TSTHOST.DMS not found!\"");
    return false;
  }
  report.line("TSTHOST.DMS    " + resolved(name, files.locate(name.view())) + ": " +
              std::to_string(state.active_count) + " messages ($A)");
  report.line("               personal mail ($P): " + Report::quoted(state.mail_calls));
  return true;
}

void check_taglines(CheckFiles& files, RunState& state, Report& report) {
  const ShortText& name = state.tagline_file;
  LinesSeen seen;
  LastLineDraw draw;
  const std::uint64_t count = pick_tagline(state, files, draw, &seen);
  const FileError why = files.open_error(name.view());
  if (name.empty() || why.failed()) {
    report.line("tagline file   " + (name.empty() ? std::string("(none)") : Report::shown(name)));
    report.warning((name.empty() ? std::string("none named") : cannot_open(why)) +
                   ": every run shows " + Report::quoted(ShortText(kNoTagline)));
    return;
  }
  report.line("tagline file   " + resolved(name, files.locate(name.view())) + ": " +
              std::to_string(count) + (count == 1 ? " line" : " lines"));
  check_code_page(seen, "the tagline file's", files.locate(name.view()), report);
  // Line feeds in the first line: the whole file is one line for the picker.
  if (seen.first_line_feed() == 1) {
    report.warning(
        "its lines end with line feeds alone: luvic reads it as one line, so every "
        "run shows the same tagline (DOS line ends, CR LF, are needed)");
  }
}

void check_template(CheckFiles& files, const RunState& state, UnseenScreen& unseen,
                    Report& report) {
  const ShortText& name = state.input_name;
  if (name.empty()) {
    report.line("template       standard input (-I:), read by the run to its end");
    return;
  }
  LinesSeen seen;
  const StageOutcome expanded = expand_template(state, files, unseen.screen(), unseen.console(),
                                                unseen.speaker(), unseen.display(), &seen);
  // Only a template that is not found ends the run before its output is asked for.
  if (expanded.run_ends() && !files.output_asked()) {
    report.line("template       " + Report::shown(name));
    report.missing(cannot_open(expanded.reason()) +
                   ": a run shows \"NOT found!!!\" and writes no output");
    return;
  }
  const std::string path = files.locate(state.typed_input_name.view());
  report.line("template       " + resolved(name, path) + ": can be opened");
  check_code_page(seen, "the template's", path, report);
  // Line feeds in the first line: the whole template is one line for the run.
  if (seen.first_line_feed() == 1) {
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
  const OutputPlan plan = files.plan_output(state.typed_output_name.view());
  // An old output is a file the name finds; a directory there is none.
  const bool old_output = !files.locate(state.typed_output_name.view()).empty();
  switch (plan.way) {
    case OutputWay::refuse: {
      report.line("output         " + Report::shown(name));
      const std::string why = "cannot be written (" + plan.error.reason +
                              "): a run shows \"I/O error!...\" and " +
                              (old_output ? "keeps the old output" : "writes nothing");
      const bool read_only = plan.error.kind == FileErrorKind::read_only ||
                             plan.error.kind == FileErrorKind::read_only_file_system;
      if (read_only) {
        report.read_only(why);
      } else {
        report.missing(why);
      }
      return;
    }
    case OutputWay::replace:
      report.line("output         " + resolved(name, plan.path) +
                  (old_output ? ": replaced whole by a new file" : ": made as a new file") +
                  ", synced before it takes the name");
      if (old_output && plan.attributes_unseen) {
        report.line("    (attributes only root can see, trusted.*, are not kept)", kWayColumn);
      }
      // Only making the new file tells whether this file system gives it the old one's mode.
      if (old_output && plan.metadata_may_be_refused) {
        report.line(
            "    (or written in place, where this file system refuses the new file the old one's "
            "owner or mode)",
            kWayColumn);
      }
      return;
    case OutputWay::in_place:
      report.line("output         " + resolved(name, plan.path) + ":");
      // On lines of their own, so that the why is read whole.
      report.line("    written in place, since " + plan.why, kWayColumn);
      report.line(
          "    (the new text is made in full elsewhere first, then copied over the old one "
          "under a lock)",
          kWayColumn);
      // Copying over the old text is the one way that is not atomic.
      report.line(
          "    written in place: a power cut meanwhile can leave a mixed file until the next run",
          kWayColumn);
      return;
    case OutputWay::direct:
      report.line("output         " + resolved(name, plan.path) +
                  ": not a regular file, written directly");
      return;
  }
}

}  // namespace

int check_setup(Arguments arguments, FileSystem& system_files) {
  RunState state;
  // What follows "--check" is a run's command line: "--check -I:A.TXT -O:B.TXT" checks what
  // "-I:A.TXT -O:B.TXT" would use.
  parse_command_line(arguments.empty() ? arguments : arguments.subspan(1), state);
  Report report;
  report.line("luvic " + std::string(kVersion) + " --check: what a run in this directory finds");
  report.line("");
  // The run's own stages, on files they read as a run does and write nowhere, before a screen
  // nobody sees.
  CheckFiles files(system_files);
  UnseenScreen unseen;
  const ConfigurationFound configuration =
      check_configuration(files, state, unseen.console(), report);
  const bool host = check_host(files, unseen.console(), report);
  const bool base = check_message_base(files, state, unseen.console(), report);
  check_taglines(files, state, report);
  check_template(files, state, unseen, report);
  check_output(files, state, report);
  report.line("");
  const bool all_in_place =
      report.warnings() == 0 && report.missing() == 0 && report.read_only() == 0;
  if (all_in_place) {
    report.line("All is in place: a run finds everything it needs.");
  } else {
    report.line(
        std::to_string(report.missing()) + " missing, " +
        (report.read_only() > 0 ? std::to_string(report.read_only()) + " read-only, " : "") +
        std::to_string(report.warnings()) + " warning(s).");
    if (configuration.shifted) {
      report.line("LUVIC.CFG is read by line position: one line too many or too few among the");
      report.line("names moves every later item. Look at the lines above the first warning.");
    }
    // Nothing of a host here: copying a working set-up in loses no host's file.
    if (!configuration.present && !host && !base) {
      report.line("No set-up here: a working one to start from is in " +
                  std::string(kExamplesDirectory) + ".");
    }
  }

  Opened<OutputFile> out = system_files.create_text_output();
  const bool written = out && !out->write(report.text()).failed() && !out->commit().failed();
  return written && all_in_place ? 0 : 1;
}

}  // namespace luvic
