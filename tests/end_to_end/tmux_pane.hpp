// luvic run on a real terminal: a detached tmux session (80x25 unless told), its pane read back.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit

inline constexpr int kDefaultColour = -1;

// One character cell as tmux shows it: the glyph (UTF-8) and PC colour numbers (foreground
// 0-15, background 0-7), or kDefaultColour where no colour was set.
struct PaneCell {
  std::string glyph = " ";
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
};

struct Pane {
  std::vector<std::vector<PaneCell>> rows;
  int cursor_column = 0;  // 1-based, as the console counts
  int cursor_row = 0;

  // The glyphs of `count` cells from `column` of `row` (0-based), as UTF-8.
  std::string text(int row, int column = 0, int count = 80) const;
};

// The cells of `capture-pane -p -e -N` output: one line per row, SGR sequences between glyphs.
Pane parse_pane(std::string_view captured);

// Splits UTF-8 text into its characters, one per cell.
std::vector<std::string> glyphs_of(std::string_view utf8);

// A pane's width and height.
struct PaneSize {
  int columns = 80;
  int rows = 25;
  friend void PrintTo(const PaneSize& size, std::ostream* os) {
    *os << size.columns << "x" << size.rows;
  }
};

class TmuxSession {
 public:
  static bool available();

  // Starts luvic in `directory` on a fresh tmux server with the given TERM and environment
  // (added to base_environment()), in a pane of `size`.
  TmuxSession(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
              const std::string& term, const Environment& environment = {}, PaneSize size = {});
  // Starts `command` (a program, then its arguments) in luvic's place, as above.
  struct Command {
    std::vector<std::string> words;
  };
  TmuxSession(const ScratchDirectory& directory, const Command& command, const std::string& term,
              const Environment& environment = {}, PaneSize size = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Waits until luvic has ended and tmux has taken in all it wrote; false at the timeout.
  bool wait_until_ended(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // luvic's exit status, known once it has ended.
  int exit_status() const;
  Pane capture();
  // Types into the pane: tmux key names such as "C-d", or literal text.
  void send_keys(const std::vector<std::string>& keys);

 private:
  ProcessResult tmux(std::vector<std::string> arguments);

  ScratchDirectory scratch_;
  std::string socket_;
};

}  // namespace luvic::e2e
