// Driving tmux for the terminal tests and decoding what its pane shows.
#include "end_to_end/tmux_pane.hpp"

#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit

namespace {

// Runs luvic inside a detached tmux server and turns the captured screen into cells that tests can
// compare. The constructor builds a shell command that runs luvic, stores its exit status in a
// scratch file, sets the pane title and then sleeps. Callers wait for that title with
// wait_until_ended before they read exit_status or the final screen. capture passes tmux's output
// to parse_pane, which keeps one running pen that apply_sgr updates and copies it into the cell of
// each glyph.
constexpr const char* kTmux = "/usr/bin/tmux";
// Set by the pane's shell once luvic has ended; tmux parses the pane's bytes in order, so when
// the title shows, every byte luvic wrote has reached the screen.
constexpr std::string_view kEndedTitle = "luvic-ended";

// ANSI colour order (black, red, green, brown, blue, magenta, cyan, grey) to PC order.
constexpr int kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Inside single quotes the shell expands nothing, so a quote in the word has to close the string,
// add an escaped quote and reopen it: it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A missing number counts as 0, so an empty string gives {0} and "1;;5" gives {1, 0, 5}. A bare
// ESC[m therefore acts as a reset.
std::vector<int> sgr_parameters(std::string_view text) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

void apply_sgr(std::string_view parameters, PaneCell& pen) {
  std::vector<int> p = sgr_parameters(parameters);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) {
      pen = PaneCell{};
    } else if (n == 5) {
      pen.blink = true;
    } else if (n == 25) {
      pen.blink = false;
    } else if (n >= 30 && n <= 37) {
      pen.foreground = kPcColourOfAnsi[n - 30];
    } else if (n >= 90 && n <= 97) {
      // Bright colours are the same eight plus 8: 91 gives 8 + 4 = 12.
      pen.foreground = 8 + kPcColourOfAnsi[n - 90];
    } else if (n == 39) {
      pen.foreground = kDefaultColour;
    } else if (n >= 40 && n <= 47) {
      pen.background = kPcColourOfAnsi[n - 40];
    } else if (n >= 100 && n <= 107) {
      pen.background = 8 + kPcColourOfAnsi[n - 100];
    } else if (n == 49) {
      pen.background = kDefaultColour;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      const int index = p[i + 2];
      // Indexes below 16 keep their bright bit and have the low three bits reordered: 9 gives 8 +
      // 4 = 12. Higher ones start at 116, so they can't be mistaken for a PC colour.
      const int colour = index < 16 ? (index & 8) + kPcColourOfAnsi[index & 7] : 100 + index;
      (n == 38 ? pen.foreground : pen.background) = colour;
      // Skips the 5 and the index, since the 5 would otherwise be read as blink.
      i += 2;
    }
  }
}

}  // namespace

std::vector<std::string> glyphs_of(std::string_view utf8) {
  std::vector<std::string> glyphs;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the length, so the text must be valid UTF-8; substr clips a
    // sequence cut off at the end.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    glyphs.emplace_back(utf8.substr(i, length));
    i += length;
  }
  return glyphs;
}

std::string Pane::text(int row, int column, int count) const {
  std::string out;
  if (row < 0 || row >= static_cast<int>(rows.size())) return out;
  const std::vector<PaneCell>& cells = rows[row];
  // Counts cells, not bytes, and stops at the row's end, so a short row gives a shorter string
  // without padding.
  for (int c = column; c < column + count && c < static_cast<int>(cells.size()); ++c) {
    out += cells[c].glyph;
  }
  return out;
}

Pane parse_pane(std::string_view captured) {
  Pane pane;
  // Declared outside the loop because colours set on one line stay in force on the next until
  // another sequence changes them.
  PaneCell pen;
  std::vector<PaneCell> row;
  std::size_t i = 0;
  while (i < captured.size()) {
    const char c = captured[i];
    if (c == '\n') {
      pane.rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      // A control sequence runs up to its final byte, 0x40 to 0x7E. Those ending in anything but
      // 'm' are skipped without making a cell.
      std::size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
      if (end < captured.size() && captured[end] == 'm') {
        apply_sgr(captured.substr(i + 2, end - i - 2), pen);
      }
      i = end + 1;
    } else {
      const unsigned char lead = static_cast<unsigned char>(c);
      std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      PaneCell cell = pen;
      cell.glyph = std::string(captured.substr(i, length));
      row.push_back(cell);
      i += length;
    }
  }
  // Keeps a last line that has no newline; a trailing newline adds no empty row.
  if (!row.empty()) pane.rows.push_back(std::move(row));
  return pane;
}

bool TmuxSession::available() { return access(kTmux, X_OK) == 0; }

namespace {

TmuxSession::Command luvic_command(const std::vector<std::string>& arguments,
                                   const Environment& environment) {
  TmuxSession::Command command{{program_for_preload(luvic_program(), environment)}};
  command.words.insert(command.words.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

TmuxSession::TmuxSession(const ScratchDirectory& directory,
                         const std::vector<std::string>& arguments, const std::string& term,
                         const Environment& environment, PaneSize size)
    : TmuxSession(directory, luvic_command(arguments, environment), term, environment, size) {}

TmuxSession::TmuxSession(const ScratchDirectory& directory, const Command& program,
                         const std::string& term, const Environment& environment, PaneSize size)
    : socket_((scratch_ / "tmux.socket").string()) {
  Environment settings = luvic_environment(environment);
  settings["TERM"] = term;

  std::string command = "env -i";
  // ' ', not " ": " " + a string is a g++ 12 -O3 false positive (-Wrestrict, -Wstringop-overflow).
  for (const auto& [name, value] : settings) {
    command += ' ' + shell_quoted(name + "=" + value);
  }
  for (const std::string& word : program.words) command += ' ' + shell_quoted(word);
  command += "; echo $? > " + shell_quoted((scratch_ / "status").string());
  command += "; printf '\\033]2;" + std::string(kEndedTitle) + "\\033\\\\'; exec sleep 120";

  ProcessResult started =
      tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(size.columns), "-y",
            std::to_string(size.rows), "-c", directory.path().string(), command});
  if (started.exit_status != 0) {
    throw std::runtime_error("tmux new-session failed: " + started.err);
  }
}

// Runs before the members are destroyed, while the socket needed to reach the server still exists.
TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

// The private socket keeps this server apart from others and must come before the tmux command.
// SHELL matters because tmux hands the pane's command to that shell, and the quoting is written
// for sh.
ProcessResult TmuxSession::tmux(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = {"-S", socket_};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.directory = scratch_.path();
  options.environment = base_environment();
  options.environment["TERM"] = "xterm";
  options.environment["SHELL"] = "/bin/sh";
  options.timeout = std::chrono::seconds(10);
  return run_process(kTmux, options);
}

bool TmuxSession::wait_until_ended(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    ProcessResult title = tmux({"display-message", "-p", "#{pane_title}"});
    if (title.out == std::string(kEndedTitle) + "\n") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Gives -1 while the status file is absent or still empty, as the shell creates it before echo
// fills it.
int TmuxSession::exit_status() const {
  if (!scratch_.exists("status")) return -1;
  std::istringstream in(scratch_.read("status"));
  int status = -1;
  in >> status;
  return status;
}

Pane TmuxSession::capture() {
  // -e keeps the colour sequences and -N the trailing spaces, so blank cells with a background
  // survive.
  Pane pane = parse_pane(tmux({"capture-pane", "-p", "-e", "-N"}).out);
  std::istringstream cursor(tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"}).out);
  cursor >> pane.cursor_column >> pane.cursor_row;
  // tmux counts from 0: its "0 0" becomes column 1, row 1.
  ++pane.cursor_column;
  ++pane.cursor_row;
  return pane;
}

// Returns without waiting for luvic to react to the keys.
void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

}  // namespace luvic::e2e
