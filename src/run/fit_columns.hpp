// fit_columns: a report line broken at blanks so that each part fits a terminal's 80 columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace luvic {

inline constexpr std::size_t kReportColumns = 80;

// `line` (UTF-8, one character a column) as one or more lines, each ending with "\n": broken at
// the last blank that keeps a part within `columns` characters, that blank dropped, every part
// after the first indented by `indent` blanks. A word that fits no part (a long path) stays whole,
// after the text before it.
std::string fit_columns(std::string_view line, std::size_t indent,
                        std::size_t columns = kReportColumns);

}  // namespace luvic
