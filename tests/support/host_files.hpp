// The host's files as a test writes them: LUVIC.CFG, message records of TSTHOST.DMS, and the
// CR LF text of taglines and templates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace luvic::test_support {

// Lines each ended with CR LF, as the host's text files hold them.
inline std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline constexpr std::size_t kMessageRecordBytes = 128;

// One TSTHOST.DMS record of `fill` bytes: `mark` from byte 0 ("PN" marks personal mail) and
// `call`, padded to six characters, in bytes 14 to 19; an empty mark or call leaves the fill.
inline std::string message_record(std::string_view mark, std::string_view call, char fill = ' ') {
  std::string bytes(kMessageRecordBytes, fill);
  // Copied, not replace()d: replace() here is a g++ 12 false positive at -O3 (-Warray-bounds).
  std::ranges::copy(mark, bytes.begin());
  if (!call.empty()) bytes.replace(14, 6, std::string(call).append(6, ' ').substr(0, 6));
  return bytes;
}

// A record of personal mail for `call`.
inline std::string personal_record(std::string_view call, char fill = ' ') {
  return message_record("PN", call, fill);
}

// The records one after another, as TSTHOST.DMS holds them.
inline std::string message_base(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// LUVIC.CFG's lines, as the file holds them: a heading comment, the weekdays, another comment,
// the months, the no-mail text and the tagline file, each left out when empty.
struct Configuration {
  std::string heading = "# weekdays";
  std::array<std::string, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  std::string months_heading = "# months";
  std::array<std::string, 12> months{"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
  std::string no_mail = "nobody";
  std::string tagline_file = "TAGLINES.TXT";

  std::string text() const {
    std::vector<std::string> lines;
    if (!heading.empty()) lines.push_back(heading);
    lines.insert(lines.end(), weekdays.begin(), weekdays.end());
    if (!months_heading.empty()) lines.push_back(months_heading);
    lines.insert(lines.end(), months.begin(), months.end());
    if (!no_mail.empty()) lines.push_back(no_mail);
    if (!tagline_file.empty()) lines.push_back(tagline_file);
    return dos_text(lines);
  }

  // Names unlike any locale's, with a code page 437 letter above 127 (0x84, a umlaut, in March),
  // as a DOS editor saved them.
  static Configuration german() {
    return {.heading = "",
            .weekdays = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                         "Samstag"},
            .months_heading = "",
            .months = {"Januar", "Februar", "M\x84rz", "April", "Mai", "Juni", "Juli", "August",
                       "September", "Oktober", "November", "Dezember"},
            .no_mail = "niemand"};
  }
};

// Every file a run reads, by name, for whole runs on the fake: short names, one call with
// personal mail, three taglines and a template of three lines that uses every variable.
inline const std::map<std::string, std::string>& small_set_up() {
  static const std::map<std::string, std::string> files = {
      {"LUVIC.CFG",
       "# weekdays\r\nSun\r\nMon\r\nTue\r\nWed\r\nThu\r\nFri\r\nSat\r\n"
       "Jan\r\nFeb\r\nMar\r\nApr\r\nMay\r\nJun\r\nJul\r\nAug\r\nSep\r\nOct\r\nNov\r\nDec\r\n"
       "no mail\r\nTAGS.TXT\r\n"},
      {"TSTHOST.EXE", "MZ"},
      {"TSTHOST.DMS", std::string("PN            DK1AB ") + std::string(108, ' ') +
                          std::string("  ") + std::string(126, 'x')},
      {"TAGS.TXT", "first tagline\r\nsecond tagline\r\nthird tagline\r\n"},
      {"LUVIC.TXT", "Hello $d, $D $M $J at $T\r\n$A message(s), mail for $P\r\n$S\r\n"},
  };
  return files;
}

}  // namespace luvic::test_support
