// show_usage: the usage text's twelve lines, each in its colour, on the console.
#include "run/show_usage.hpp"

namespace luvic {

namespace {

// Prints the usage text through Console's message_line, which puts each line on the screen and
// also keeps it, without colour, for the plain log. Colours change only between lines.
constexpr std::string_view kRule =
    " --------------------------------------------------------------";
// One blank and 62 dashes.
static_assert(kRule.size() == 63);

}  // namespace

void show_usage(Console& console) {
  console.message_line("");
  console.message_line("  Usage: LUVIC [-i:Inputfile] [-o:Outputfile]");
  console.message_line("         Default:  LUVIC.TXT      TSTLUVIC.TXT");
  console.message_line("");
  console.set_text_colour(11);
  console.message_line(" Variables which could be used in Inputfile are:");
  console.set_text_colour(7);
  console.message_line(kRule);
  console.set_text_colour(15);
  console.message_line(" $S = Tagline.                                    $M = Month.");
  console.message_line(" $P = Call(s) which have personal mail.           $J = Year.");
  console.message_line(" $A = Number of active messages.                  $T = Time.");
  console.message_line(" $D = Date.                                       $d = Weekday.");
  console.set_text_colour(7);
  console.message_line(kRule);
  console.message_line("");
  // Colour 7 is not necessarily the normal one, and the background may differ too, so the start
  // colours are put back explicitly.
  console.restore_normal_colours();
}

}  // namespace luvic
