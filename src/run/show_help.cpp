// help_text and unknown_option_text.
#include "run/show_help.hpp"

#include "run/version.hpp"

namespace luvic {

namespace {

// The help's words that differ by system, chosen here and nowhere else: on Windows cmd passes a
// "?" on as it is (a shell needs it quoted), and the manual is the text in the zip.
struct HelpWording {
  const char* usage_marker;  // as typed, padded to the options' column
  const char* manual;
};
#ifdef _WIN32
constexpr HelpWording kHelpWording{"?             ", "See luvic.txt beside luvic.exe."};
#else
constexpr HelpWording kHelpWording{"'?'           ", "See luvic(1)."};
#endif

}  // namespace

std::string help_text() {
  return "Usage: luvic [-I:TEMPLATE] [-O:OUTPUT]\n"
         "       luvic --check [-I:TEMPLATE] [-O:OUTPUT]\n"
         "Write the host's text file from a template, with eight variables replaced by\n"
         "the message base's figures, the date, the time and a tagline, and show an\n"
         "information screen meanwhile. Run it in the host's directory; it asks nothing\n"
         "and exits 0.\n"
         "\n"
         "  -I:NAME       the template (default LUVIC.TXT); -I: alone: standard input\n"
         "  -O:NAME       the output (default TSTLUVIC.TXT); -O: alone: standard output\n"
         "  " +
         std::string(kHelpWording.usage_marker) +
         "show the usage screen, in the host's directory (LUVIC.CFG and\n"
         "                TSTHOST.EXE are looked for first, as in a run)\n"
         "  --check       check the set-up here and write nothing; exit 1 on a problem\n"
         "  --version     print the version and exit\n"
         "  -h, --help    print this help and exit\n"
         "\n"
         "-I: and -O: may stand in either of the first two arguments, in any case. A name\n"
         "runs to the end of its argument; \\ separates directories; case is ignored in\n"
         "lookups.\n"
         "\n"
         "Variables in the template:\n"
         "  $d  the weekday's name       $D  the day of the month    $M  the month's name\n"
         "  $J  the year                 $T  the time, HH:MM:SS\n"
         "  $A  the number of messages in TSTHOST.DMS\n"
         "  $P  the calls with personal mail waiting, or the no-mail text\n"
         "  $S  a tagline picked at random\n"
         "\n"
         "Files a run reads in the current directory: LUVIC.CFG (names, the no-mail\n"
         "text, the tagline file's name), TSTHOST.EXE (must be there), TSTHOST.DMS (the\n"
         "message base), the tagline file and the template.\n"
         "\n"
         "luvic " +
         std::string(kVersion) + ". " + kHelpWording.manual + "\n";
}

std::string unknown_option_text(std::string_view option) {
  return "luvic: unknown option '" + std::string(option) +
         "'\nTry 'luvic --help' for more information.\n";
}

}  // namespace luvic
