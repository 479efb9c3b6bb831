// run_program: the whole run, one straight sequence of stages.
#pragma once

#include "platform/interfaces/platform.hpp"
#include "run/command_line.hpp"
#include "screen/console.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// What the screen holds when a run has ended, for tests to compare.
struct ScreenAtEnd {
  TextScreen screen;
  CursorPosition cursor;
  TextAttribute current_attribute = 0;
  TextAttribute normal_attribute = 0;
};

// Runs once through every stage in order, ending early where a stage ends the run, and shows
// the screen at the end. The exit status is always 0. When `at_end` is given it receives the
// screen as the run left it.
int run_program(Arguments arguments, Platform& platform, ScreenAtEnd* at_end = nullptr);

}  // namespace luvic
