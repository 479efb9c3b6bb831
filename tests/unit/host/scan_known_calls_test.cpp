// The message-base scan's quick look-up of known calls against adding every record's call.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/scan_message_base.hpp"
#include "platform/fake/fake_platform.hpp"
#include "screen/text_screen.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"

namespace luvic {
namespace {

struct BaseCase {
  const char* name;
  int calls;  // distinct calls drawn from
  int records;
  int personal_in;  // one record in this many is personal
};

// Few calls, calls near the list's limit of 36, and many more than the look-up table holds.
constexpr BaseCase kCases[] = {
    {"three_calls", 3, 2000, 5},
    {"thirty_calls", 30, 5000, 20},
    {"exactly_thirty_six_calls", 36, 5000, 3},
    {"hundreds_of_calls_in_one_block", 500, 3000, 1},
    {"similar_calls", 40, 4000, 2},
};

class ScanKnownCallsTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(ScanKnownCallsTest, ListIsWhatAddingEveryPersonalCallGives) {
  const BaseCase& c = GetParam();
  std::mt19937 random(c.calls * 7919 + c.records);
  std::string base;
  ShortText expected;
  for (int n = 0; n < c.records; ++n) {
    const bool personal = static_cast<int>(random() % c.personal_in) == 0;
    // Calls that share most of their bytes, so that a look-up by part of a call would mix them.
    // ('K', not "K": "K" + a string is a g++ 12 false positive at -O3 (-Wstringop-overflow).)
    const unsigned call = random() % c.calls;
    std::string text =
        c.calls == 40 ? std::string("AB") + char('0' + call % 4) + char('0' + call / 4 % 10) + "CD"
                      : 'K' + std::to_string(100000 + call).substr(1);
    const std::string record =
        test_support::message_record(personal ? "PN" : "", text.substr(0, kCallLength));
    if (personal) add_mail_call(expected, record.substr(kCallOffset, kCallLength));
    base += record;
  }
  if (!expected.empty()) expected.erase(1, 1);

  FakeFileSystem files;
  files.add_file("TSTHOST.DMS", base);
  RunState state;
  state.no_mail_text = "nobody";
  TextScreen screen;
  Console console(screen);
  EXPECT_FALSE(scan_message_base(state, files, console).run_ends());
  EXPECT_EQ(state.mail_calls.view(), expected.empty() ? "nobody" : expected.view());
  EXPECT_EQ(state.active_count, static_cast<std::uint64_t>(c.records));
}

INSTANTIATE_TEST_SUITE_P(Bases, ScanKnownCallsTest, ::testing::ValuesIn(kCases),
                         test_support::CaseName());

}  // namespace
}  // namespace luvic
