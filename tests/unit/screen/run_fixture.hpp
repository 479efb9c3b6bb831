// RunFixture: a whole run on the fake platform with standard files, handing back its screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"

namespace luvic {

// LUVIC.CFG's lines, as the file holds them.
struct Configuration {
  std::array<std::string, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  std::array<std::string, 12> months{"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
  std::string no_mail = "nobody";
  std::string tagline_file = "TAGLINES.TXT";

  std::string text() const {
    std::string text = "# weekdays\r\n";
    for (const std::string& name : weekdays) text += name + "\r\n";
    text += "# months\r\n";
    for (const std::string& name : months) text += name + "\r\n";
    if (!no_mail.empty()) text += no_mail + "\r\n";
    if (!tagline_file.empty()) text += tagline_file + "\r\n";
    return text;
  }
};

// One TSTHOST.DMS record: personal mail for `call` (six characters), or a message for all when
// `call` is empty.
inline std::string message_record(std::string_view call = "") {
  std::string record(128, 'x');
  if (!call.empty()) {
    record[0] = 'P';
    record[1] = 'N';
    record.replace(14, 6, std::string(call).append(6, ' ').substr(0, 6));
  }
  return record;
}

class RunFixture : public ::testing::Test {
 public:
  // Everything a run needs: the configuration, the host, a message base with personal mail for
  // two calls among three messages, a one-line tagline file and a template.
  static void add_standard_files(FakePlatform& fake) {
    fake.files.add_file("LUVIC.CFG", Configuration().text());
    fake.files.add_file("TSTHOST.EXE", "");
    fake.files.add_file("TSTHOST.DMS",
                        message_record("DL1ABC") + message_record() + message_record("PA3XYZ"));
    fake.files.add_file("TAGLINES.TXT", "Carpe diem\r\n");
    fake.files.add_file("LUVIC.TXT", "$S\r\n");
  }

  ScreenAtEnd run(std::vector<std::string_view> arguments = {}) {
    return run_on(fake_.platform(), arguments);
  }
  static ScreenAtEnd run_on(Platform platform, std::vector<std::string_view> arguments = {}) {
    ScreenAtEnd at_end;
    EXPECT_EQ(run_program(arguments, platform, &at_end), 0);
    return at_end;
  }

 protected:
  RunFixture() { add_standard_files(fake_); }

  FakePlatform fake_;
};

}  // namespace luvic
