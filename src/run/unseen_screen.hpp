// UnseenScreen: a run's screen, console and display that nobody sees, for the set-up check.
#pragma once

#include <string_view>

#include "platform/interfaces/speaker.hpp"
#include "platform/interfaces/terminal.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/text_screen.hpp"

namespace luvic {

// The stages a check runs write their messages here, and a display over no terminal keeps its
// plain lines to itself: the check's report is the one text it shows.
class UnseenScreen {
 public:
  TextScreen& screen() { return screen_; }
  Console& console() { return console_; }
  Speaker& speaker() { return speaker_; }
  Display& display() { return display_; }

 private:
  class NoTerminal final : public Terminal {
   public:
    bool present() override { return false; }
    Type type() override { return {}; }
    TerminalSize size() override { return {}; }
    void write(std::string_view) override {}
    void set_interrupt_text(std::string_view) override {}
  };
  class NoSpeaker final : public Speaker {
   public:
    void start_tone(unsigned) override {}
    void stop_tone() override {}
    void wait_ms(unsigned) override {}
  };
  class NoErrorStream final : public ErrorStream {
   public:
    void write(std::string_view) override {}
    void set_interrupt_text(std::string_view) override {}
  };

  TextScreen screen_;
  Console console_{screen_};
  NoSpeaker speaker_;
  NoTerminal terminal_;
  NoErrorStream errors_;
  Display display_{screen_, console_, terminal_, errors_};
};

}  // namespace luvic
