// Names Windows would take for something else than the file a sysop means, or cannot hold.
#pragma once

#include <string_view>

namespace luvic {

// The byte that stands in a name for a character code page 437 has none for (Ł, €, Ж): ASCII's
// substitute, which no Windows name may hold, rather than a "?", which is a wildcard there and
// the usage marker here.
inline constexpr char kNoSuchCharacter = '\x1A';

// False for a name holding kNoSuchCharacter, or a ":" anywhere but right after a drive letter
// at its start (C:NEWS.TXT, \\?\C:\NEWS.TXT): on NTFS a later one names an alternate data stream
// of a file, never what a DOS name means.
bool usable_windows_name(std::string_view name);

}  // namespace luvic
