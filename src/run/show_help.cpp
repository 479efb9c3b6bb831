// help_text and unknown_option_text: what --help prints, and the answer to an unknown option.
#include "run/show_help.hpp"

#include "run/version.hpp"
#include "run/where_to_look.hpp"

namespace luvic {

namespace {

// How "?" is typed differs by system: cmd passes it on as it is, a shell needs it quoted. The
// manual's place is where_to_look's.
struct HelpWording {
  const char* usage_marker;  // as typed, padded to the options' column
};
#ifdef _WIN32
constexpr HelpWording kHelpWording{"?            "};
#else
constexpr HelpWording kHelpWording{"'?'          "};
#endif

}  // namespace

std::string help_text() {
  return "Usage: luvic [-I:TEMPLATE] [-O:OUTPUT]\n"
         "       luvic --check [-I:TEMPLATE] [-O:OUTPUT]\n"
         "Write the host's text file from a template, with eight variables replaced, and\n"
         "show an information screen meanwhile. Run it in the host's directory (beside\n"
         "LUVIC.CFG, TSTHOST.EXE and TSTHOST.DMS). It asks nothing; a run always exits 0.\n"
         "\n"
         "  -I:NAME      the template (default LUVIC.TXT); -I: alone: standard input\n"
         "  -O:NAME      the output (default TSTLUVIC.TXT); -O: alone: standard output\n"
         "  " +
         std::string(kHelpWording.usage_marker) +
         "show the usage screen (in the host's directory only)\n"
         "  --check      check the set-up here and write nothing; exits 1 on a problem\n"
         "  --version    print the version and exit\n"
         "  -h, --help   print this help and exit\n"
         "An unknown option starting with -- exits 2.\n"
         "\n"
         "Variables in the template:\n"
         "  $d  the weekday's name       $D  the day of the month    $M  the month's name\n"
         "  $J  the year                 $T  the time, HH:MM:SS\n"
         "  $A  the number of messages in TSTHOST.DMS\n"
         "  $P  the calls with personal mail waiting, or the no-mail text\n"
         "  $S  a tagline picked at random\n"
         "\n"
         "luvic " +
         std::string(kVersion) + ". " + std::string(kManualPointer) + "\n";
}

std::string unknown_option_text(std::string_view option) {
  // The second literal closes the quote around the option before it starts the next line, and so
  // the option appears just as it was passed.
  return "luvic: unknown option '" + std::string(option) +
         "'\nTry 'luvic --help' for more information.\n";
}

}  // namespace luvic
