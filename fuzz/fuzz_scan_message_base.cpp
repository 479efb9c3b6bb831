// Fuzz target: scan_message_base on any TSTHOST.DMS, against the record rules written out
// plainly: whole records counted, each new call a whole entry, at most 36 of them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "host/scan_message_base.hpp"
#include "platform/fake/fake_platform.hpp"
#include "require.hpp"

namespace {

std::string expected_calls(const std::string& base, const std::string& no_mail_text) {
  std::vector<std::string> calls;
  // A tail shorter than 128 bytes is no record. The search ends at 36 different calls, however
  // many records follow.
  for (std::size_t at = 0; at + 128 <= base.size() && calls.size() < 36; at += 128) {
    if (base[at] != 'P' || base[at + 1] != 'N') continue;
    // The call is six bytes with its padding, so duplicates are compared blanks included.
    std::string call = base.substr(at + 14, 6);
    if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(call);
  }
  std::string list;
  // Each entry is a blank and six bytes: 36 entries make 252, or 251 once the first blank is
  // dropped.
  for (const std::string& call : calls) list += " " + call;
  if (list.empty()) list = no_mail_text.substr(0, 255);
  // This also takes one leading blank off the no-mail text, so "  none" becomes " none".
  if (!list.empty() && list[0] == ' ') list.erase(0, 1);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const int fail_read = provider.ConsumeIntegralInRange<int>(0, 7);
  const std::string no_mail_text = provider.ConsumeRandomLengthString(40);
  const std::string base = provider.ConsumeRemainingBytesAsString();

  FakeFileSystem files;
  files.add_file("TSTHOST.DMS", base);
  // Values 1 to 3 make a read fail; 0 and 4 to 7 leave the run undisturbed, so the exact list can
  // be checked.
  if (fail_read > 0 && fail_read <= 3) files.fail(FakeOperation::read, "TSTHOST.DMS", fail_read);
  TextScreen screen;
  Console console(screen);
  RunState state;
  state.no_mail_text = std::string_view(no_mail_text);
  require(!scan_message_base(state, files, console).run_ends());

  // Holds after a failed read as well, so the count must not depend on the records read. A base of
  // 300 bytes gives 2.
  require(state.active_count == base.size() / 128);
  require(state.mail_calls.length() <= 254 ||
          state.mail_calls == std::string_view(no_mail_text).substr(0, 255));
  if (!(fail_read > 0 && fail_read <= 3)) {
    require(state.mail_calls == expected_calls(base, no_mail_text));
  }
  require(files.file("TSTHOST.DMS") == base);
  require(files.count(FakeOperation::write) == 0);
  require(console.plain_log().empty());
  return 0;
}
