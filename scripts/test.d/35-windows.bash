# The windows stage: luvic.exe, cross-built with MinGW-w64 and run under Wine (no display, no
# console): the table of whole runs, the same bytes as build/luvic writes, and runs as an
# unprivileged user; then the zip for Windows. Wine's prefix takes about 10 s and 700 MB to make:
# once in build/tests/wine-prefix, and at every run for that user (in /tmp, removed again).
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "luvic.exe under Wine, and the zip for Windows" release-build source-date
stage_windows() {
  begin "Windows build, tested under Wine"
  if ! windows_tools_installed; then
    echo "   skipped: needs ${windows_packages[*]} (apt-get install, as root)"
    return 0
  fi
  need windows-build
  # File Properties show the product, its version and its licence.
  local details value
  details=$(strings -el build-windows/luvic.exe)
  for value in ProductName ProductVersion 4.02 LegalCopyright; do
    grep -qx "$value" <<<"$details" ||
      { echo "   luvic.exe: no \"$value\" in its version resource" >&2; exit 1; }
  done
  LUVIC_TEST_WINDOWS_PROGRAM="$PWD/build-windows/luvic.exe" \
    build/tests/luvic_windows_tests </dev/null | one_line_skips "   "
  rm -f build-windows/luvic-*-win64.zip
  (cd build-windows && cpack -G ZIP >"$scratch/cpack-zip.log" 2>&1) ||
    { cat "$scratch/cpack-zip.log"; exit 1; }
  echo "   build-windows/luvic-4.02-win64.zip"
  # Listed whole first: grep -q ends at its first match, which would end the listing by SIGPIPE.
  local members manual text
  members=$(cmake -E tar tf build-windows/luvic-4.02-win64.zip)
  grep -qE '(^|/)luvic\.exe$' <<<"$members" ||
    { echo "   build-windows/luvic-4.02-win64.zip lacks luvic.exe" >&2; exit 1; }
  # Its manual is the Windows form of the manual page, with none of Linux's own.
  mkdir "$scratch/zip"
  (cd "$scratch/zip" && cmake -E tar xf "$OLDPWD/build-windows/luvic-4.02-win64.zip")
  manual=$(cat "$scratch"/zip/*/luvic.txt)
  grep -q 'FILE NAMES ON WINDOWS' <<<"$manual" ||
    { echo "   the zip's luvic.txt is not the manual for Windows" >&2; exit 1; }
  if grep -nE 'LINUX|/dev/tty|cron|TMPDIR|flock|/usr/share|\| less' <<<"$manual"; then
    echo "   the zip's luvic.txt speaks of Linux (above)" >&2
    exit 1
  fi
  # Its texts show with type in a console: code page 437 ("\u25A0" as byte 254, no UTF-8 mark),
  # every line ending in CR LF.
  for text in "$scratch"/zip/*/luvic.txt "$scratch"/zip/*/README.txt; do
    if LC_ALL=C grep -qv $'\r$' "$text" || [ "$(head -c 3 "$text")" = $'\xef\xbb\xbf' ] ||
      ! LC_ALL=C grep -q $'\xfe  I/O error' "$text"; then
      echo "   the zip's $(basename "$text") is not code page 437 with CR LF" >&2
      exit 1
    fi
  done
}
