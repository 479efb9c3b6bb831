// scan_message_base over message bases built record by record.
#include "host/scan_message_base.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/case_name.hpp"
#include "support/host_files.hpp"

namespace luvic {
namespace {

using namespace std::string_literals;

// One record: `mark` in bytes 0 and 1, `call` (six bytes) in bytes 14 to 19.
std::string record(const std::string& mark, const std::string& call = "DK1AB ") {
  return test_support::message_record(mark, call, 'x');
}
std::string personal(const std::string& call) { return record("PN", call); }
// "P" and "N" in bytes 1 and 2 and at the start of the call, not in bytes 0 and 1.
std::string marked_elsewhere() {
  // Byte 0 is `x`, byte 1 the `P` of the mark and byte 2 the `N` set below. A search for "PN"
  // anywhere in the record would find it twice, a test of the first two bytes not at all.
  std::string bytes = record("xP", "PN1AB ");
  bytes[2] = 'N';
  return bytes;
}

using test_support::message_base;

// `count` personal records for different calls "C00001", "C00002", ...
std::vector<std::string> different_calls(int count) {
  std::vector<std::string> records;
  for (int i = 1; i <= count; ++i) {
    std::string call = std::to_string(i);
    // 'C', not "C": "C" + a string is a g++ 12 false positive at -O3 (-Wstringop-overflow).
    records.push_back(personal('C' + std::string(5 - call.size(), '0') + call));
  }
  return records;
}

// The list different_calls(count) should lead to: the same calls in the same order with one blank
// between. Entries keep their full six bytes, so 36 of them take 36 * 6 + 35 = 251 characters.
std::string list_of(int count) {
  std::string list;
  for (int i = 1; i <= count; ++i) {
    std::string call = std::to_string(i);
    list += (i > 1 ? " C" : "C") + std::string(5 - call.size(), '0') + call;
  }
  return list;
}

// `active_count` takes in whole records of either kind, personal or not; `mail_calls` is the
// finished list, or the no-mail text when no record is personal.
struct ScanCase {
  const char* name;
  std::string bytes;
  std::uint64_t active_count;
  std::string mail_calls;
};

// The incomplete record is cut after 44 bytes, behind its mark and its call in bytes 14 to 19, so
// wrongly scanning it would add W1AW to the list. The fill-byte case uses string literals with the
// `s` suffix because a plain literal would end at its first zero byte. Forty different calls still
// count as 40 records although only 36 are listed.
const ScanCase kCases[] = {
    {"EmptyBase", "", 0, "no mail"},
    {"ShorterThanOneRecord", personal("DK1AB ").substr(0, 127), 0, "no mail"},
    {"LastIncompleteRecordIsIgnored",
     message_base({record("--"), personal("DK1AB ")}) + personal("W1AW  ").substr(0, 44), 2,
     "DK1AB "},
    {"NoPersonalMessage", message_base({record("--"), record("PX"), record("XN")}), 3, "no mail"},
    {"LowerCaseMarkIsNotPersonal", message_base({record("pn"), record("Pn"), record("pN")}), 3,
     "no mail"},
    {"MarkInOtherBytesIsNotPersonal", message_base({marked_elsewhere()}), 1, "no mail"},
    {"FirstRecordPersonalStartsTheList", message_base({personal("DK1AB ")}), 1, "DK1AB "},
    {"SameCallThreeTimesIsOneEntry",
     message_base({personal("DK1AB "), personal("DK1AB "), personal("DK1AB ")}), 3, "DK1AB "},
    {"TwoCallsInFileOrder", message_base({personal("W1AW  "), record("--"), personal("DK1AB ")}), 3,
     "W1AW   DK1AB "},
    {"CaseOfACallCounts", message_base({personal("DK1AB "), personal("dk1ab ")}), 2,
     "DK1AB  dk1ab "},
    // Whole entries are compared: "K1AB  " stands across two entries, yet is a call of its own.
    {"CallInsideTheListTextIsStillAdded",
     message_base({personal("DK1AB "), personal("W1AW  "), personal("K1AB  ")}), 3,
     "DK1AB  W1AW   K1AB  "},
    {"CallEndingAnotherIsAdded", message_base({personal("DK1AB "), personal("1AB   ")}), 2,
     "DK1AB  1AB   "},
    {"FillBytesArePartOfTheCall", message_base({personal("AB\0\0\0\0"s)}), 1, "AB\0\0\0\0"s},
    {"CallBeginningWithABlankKeepsIt", message_base({personal(" K1AB "), personal("W1AW  ")}), 2,
     " K1AB  W1AW  "},
    {"ThirtySixCallsFitWhole", message_base(different_calls(36)), 36, list_of(36)},
    {"CallsAfterTheThirtySixthAreLeftOut", message_base(different_calls(40)), 40, list_of(36)},
};

class ScanMessageBase : public testing::TestWithParam<ScanCase> {
 protected:
  FakeFileSystem files_;
  // screen_ stands before console_ because the console's initializer uses it.
  TextScreen screen_;
  Console console_{screen_};
};

TEST_P(ScanMessageBase, CountsRecordsAndListsTheCalls) {
  files_.add_file("TSTHOST.DMS", GetParam().bytes);
  RunState state;
  // The no-mail text has to be in the state before the scan, which copies it into the list when no
  // call was found.
  state.no_mail_text = "no mail";
  EXPECT_FALSE(scan_message_base(state, files_, console_).run_ends());
  EXPECT_EQ(state.active_count, GetParam().active_count);
  EXPECT_EQ(state.mail_calls.view(), GetParam().mail_calls);
  // 251 is the length of 36 entries with their blanks; a thirty-seventh would bring the list to
  // 258.
  EXPECT_LE(state.mail_calls.length(), 251u);
  EXPECT_TRUE(console_.plain_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanMessageBase, testing::ValuesIn(kCases),
                         test_support::CaseName());

// The count is kept whole: a base of 65,536 records or more is neither shown as 0 nor scanned
// only in part.
struct LargeBaseCase {
  // 40000 lies above the signed 16-bit limit of 32767. In 16 bits 65536 would become 0 and 65537
  // would become 1, so a count cut short shows up in each of the three cases.
  const char* name;
  std::uint64_t records;
};

class ScanLargeMessageBase : public testing::TestWithParam<LargeBaseCase> {};

TEST_P(ScanLargeMessageBase, CountsAndScansEveryRecord) {
  const std::uint64_t records = GetParam().records;
  std::string bytes;
  // Up to 65537 * 128 = 8388736 bytes are put together; reserving them first keeps the string from
  // being moved again and again as it grows.
  bytes.reserve(records * kRecordSize);
  // Starting at 1 makes one record fewer than `records`, which leaves room for the personal one at
  // the very end. Only a scan that gets that far can list "LAST  ".
  for (std::uint64_t i = 1; i < records; ++i) bytes += record("--");
  bytes += personal("LAST  ");
  FakeFileSystem files;
  files.add_file("TSTHOST.DMS", std::move(bytes));
  TextScreen screen;
  Console console(screen);
  RunState state;
  EXPECT_FALSE(scan_message_base(state, files, console).run_ends());
  EXPECT_EQ(state.active_count, records);
  EXPECT_EQ(state.mail_calls.view(), "LAST  ");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanLargeMessageBase,
                         testing::Values(LargeBaseCase{"Records40000", 40000},
                                         LargeBaseCase{"Records65536", 65536},
                                         LargeBaseCase{"Records65537", 65537}),
                         test_support::CaseName());

// Counts how the message base is opened, passing every call on to the fake.
class OpenRecordingFileSystem final : public FileSystem {
 public:
  // Only a reference is kept, so the inner file system has to outlive this object.
  explicit OpenRecordingFileSystem(FileSystem& inner) : inner_(inner) {}
  Opened<InputFile> open_text(std::string_view name) override {
    // The name is copied into a string, since the view is good only for as long as the caller's
    // text is.
    calls.push_back("open_text " + std::string(name));
    return inner_.open_text(name);
  }
  Opened<RecordFile> open_records(std::string_view name) override {
    calls.push_back("open_records " + std::string(name));
    return inner_.open_records(name);
  }
  Opened<OutputFile> create_output(std::string_view name, FileIdentity template_file) override {
    calls.push_back("create_output " + std::string(name));
    return inner_.create_output(name, template_file);
  }
  // Looking a name up and planning an output are passed on without a note, so `calls` holds just
  // the three operations that open or create a file.
  std::string locate(std::string_view name) override { return inner_.locate(name); }
  OutputPlan plan_output(std::string_view name) override { return inner_.plan_output(name); }

  std::vector<std::string> calls;

 private:
  FileSystem& inner_;
};

TEST(ScanMessageBaseOpen, IsReadOnly) {
  FakeFileSystem fake;
  fake.add_file("TSTHOST.DMS", personal("DK1AB "));
  OpenRecordingFileSystem files(fake);
  TextScreen screen;
  Console console(screen);
  RunState state;
  EXPECT_FALSE(scan_message_base(state, files, console).run_ends());
  // The whole list is compared, so a second open or an output made beside the base would fail here
  // too.
  EXPECT_EQ(files.calls, (std::vector<std::string>{"open_records TSTHOST.DMS"}));
  EXPECT_EQ(fake.file("TSTHOST.DMS"), personal("DK1AB "));
}

// The no-mail text is set, yet the list must stay empty: the run ends before the scan gets as far
// as filling it in.
TEST(ScanMessageBaseOpen, MissingBaseWritesItsMessageAndEndsTheRun) {
  FakeFileSystem files;
  TextScreen screen;
  Console console(screen);
  RunState state;
  state.no_mail_text = "no mail";
  EXPECT_TRUE(scan_message_base(state, files, console).run_ends());
  // An ASSERT, because the next lines index the log and must not run when it is shorter.
  ASSERT_EQ(console.plain_log().size(), 2u);
  EXPECT_EQ(console.plain_log()[0].view(), "  TSTHOST.DMS not found!");
  EXPECT_EQ(console.plain_log()[1].view(), "");
  EXPECT_EQ(state.mail_calls.view(), "");
}

TEST(ScanMessageBaseOpen, ReadErrorKeepsTheCountAndEndsTheScan) {
  FakeFileSystem files;
  files.add_file("TSTHOST.DMS", message_base({personal("DK1AB "), personal("W1AW  ")}));
  // The first read fails after a successful open. The count is still 2 because it does not depend
  // on reading records: the file's 256 bytes hold two of 128. No call was read, so the list
  // becomes the no-mail text, and the run goes on without a message.
  files.fail(FakeOperation::read, "TSTHOST.DMS", 1);
  TextScreen screen;
  Console console(screen);
  RunState state;
  state.no_mail_text = "no mail";
  EXPECT_FALSE(scan_message_base(state, files, console).run_ends());
  EXPECT_EQ(state.active_count, 2u);
  EXPECT_EQ(state.mail_calls.view(), "no mail");
  EXPECT_TRUE(console.plain_log().empty());
}

}  // namespace
}  // namespace luvic
