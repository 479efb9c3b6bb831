// Fuzz target: read_configuration on any LUVIC.CFG, against the file's fixed order written out
// plainly over the reference lines.
#include <fuzzer/FuzzedDataProvider.h>

#include "config/read_configuration.hpp"
#include "platform/fake/fake_platform.hpp"
#include "require.hpp"
#include "support/reference_lines.hpp"

namespace {

// Strips blanks only, so a tab stays part of the text. Once a non-blank is found, the search from
// the end must find one too, so the length is always valid.
std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What the file gives, item by item: every field in the order the reader fills it.
std::vector<std::string> expected_fields(
    const std::vector<luvic::reference::ReferenceLine>& lines) {
  std::vector<std::string> fields;
  std::size_t next = 0;
  // Skips lines that are empty after trimming or start with "#", and stores the next one trimmed.
  // At the end of the text it stores nothing and returns false.
  auto significant = [&]() -> bool {
    while (next < lines.size()) {
      std::string line = trimmed(lines[next++].text);
      if (!line.empty() && line[0] != '#') {
        fields.push_back(line);
        return true;
      }
    }
    return false;
  };
  // Takes lines exactly as they stand, even blank ones or ones starting with "#". For the lines
  // "#x", "  Sunday ", "  #b" the fields begin "Sunday", "  #b". Past the end it stores empty
  // fields, and next may run beyond lines.size(), which the comparisons with < allow.
  auto unchanged = [&](int count) {
    for (int i = 0; i < count; ++i, ++next) {
      fields.push_back(next < lines.size() ? lines[next].text : std::string());
    }
  };
  // The order is 1 + 6 weekday names, 1 + 11 month names, then two single items: 21 fields. Each
  // group depends on the one before, since a failed search has used up the text.
  if (significant()) {
    unchanged(6);
    if (significant()) {
      unchanged(11);
      if (significant()) significant();
    }
  }
  fields.resize(21);  // items the text ended before stay empty
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace luvic;
  FuzzedDataProvider provider(data, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(0, 300);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  FakeFileSystem files;
  files.add_file("LUVIC.CFG", bytes);
  if (chunk > 0) files.set_read_chunk(chunk);
  TextScreen screen;
  Console console(screen);
  RunState state;
  read_configuration(state, files, console);

  std::vector<std::string> fields = expected_fields(reference::reference_lines(bytes));
  std::size_t i = 0;
  for (const ShortText& name : state.weekday_names) require(name == fields[i++]);
  // Months are numbered from 1, so slot 0 must stay empty.
  require(state.month_names[0].empty());
  for (std::size_t m = 1; m <= 12; ++m) require(state.month_names[m] == fields[i++]);
  require(state.no_mail_text == fields[i++]);
  require(state.tagline_file == fields[i++]);
  require(files.file("LUVIC.CFG") == bytes);
  require(console.plain_log().empty());
  return 0;
}
