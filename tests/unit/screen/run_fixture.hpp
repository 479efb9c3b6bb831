// RunFixture: a whole run on the fake platform with standard files, handing back its screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "run/run_program.hpp"
#include "support/host_files.hpp"

namespace luvic {

using test_support::Configuration;

// One TSTHOST.DMS record: personal mail for `call`, or a message for all when `call` is empty.
inline std::string message_record(std::string_view call = "") {
  return test_support::message_record(call.empty() ? "" : "PN", call, 'x');
}

class RunFixture : public ::testing::Test {
 public:
  // Everything a run needs: the configuration, the host, a message base with personal mail for
  // two calls among three messages, a one-line tagline file and a template.
  static void add_standard_files(FakePlatform& fake) {
    fake.files.add_file("LUVIC.CFG", Configuration().text());
    fake.files.add_file("TSTHOST.EXE", "");
    fake.files.add_file(
        "TSTHOST.DMS", test_support::message_base(
                           {message_record("DL1ABC"), message_record(), message_record("PA3XYZ")}));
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
