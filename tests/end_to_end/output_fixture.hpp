// A run directory for the output's tests: the examples, a template whose expansion never changes
// (no date, time or tagline in it), and the text of an earlier run as the old output.
#pragma once

#include <string>
#include <string_view>

#include "end_to_end/program_texts.hpp"
#include "support/process.hpp"

namespace luvic::e2e {

using namespace luvic::test_support;  // the test kit

inline constexpr std::string_view kTemplate = "Count $A\r\nMail $P\r\n";
inline constexpr std::string_view kExpanded = "Count 8\r\nMail DK1AB  PA3XYZ OE1KLM\r\n";
// Longer than the new text: an output written in place must also be cut to its new length.
inline constexpr std::string_view kPrevious =
    "the previous run's text, longer than the new one\r\n";
inline const std::string kIoErrorLines = std::string(kIoError) + "\n\n";

// The I/O error's lines, then which file it was about and why.
inline std::string io_error(const ScratchDirectory& dir, std::string_view file,
                            std::string_view reason) {
  return kIoErrorLines + reason_line(dir, file, reason);
}

inline ScratchDirectory prepared() {
  ScratchDirectory dir = ScratchDirectory::with_examples();
  dir.write("LUVIC.TXT", kTemplate);
  dir.write("TSTLUVIC.TXT", kPrevious);
  return dir;
}

}  // namespace luvic::e2e
