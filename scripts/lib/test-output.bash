# How scripts/test keeps its output short, sourced by it: a build that shows only warnings and
# errors, and test runs that show a failing test whole and a skipped one as one line.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash

# The build's progress lines say nothing when it works; warnings and errors still show.
build() {
  cmake --build "$1" -j"$jobs" 2>&1 | { grep -vE '^\[ *[0-9]+%\] ' || true; }
}
# A skipped test is one line with its name and reason, whatever the reason quotes: a test
# program's output passed through scripts/lib/skipped-tests.awk, run without --gtest_brief (which
# prints a reason whole, and without its test's name), shows no passing test either.
skipped_tests=$PWD/scripts/lib/skipped-tests.awk
one_line_skips() {
  awk -v prefix="${1-}" -f "$skipped_tests"
}
# ctest without a line per passing test; a failing test's line and output, and the summary, stay;
# each skipped test is one line with its reason, from the full record in the build's
# Testing/Temporary/LastTest.log.
ctest_quiet='^ +Start +[0-9]+: '
ctest_quiet+='|^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*( Passed|\*\*\*Skipped) +[0-9.]+ sec$'
ctest_quiet+='|^The following tests did not run:$|^[[:blank:]][0-9]+ - .* \(Skipped\)$'
run_ctest() {
  local status=0
  ctest --no-tests=error --output-on-failure -j"$jobs" "$@" 2>&1 |
    { grep -vE "$ctest_quiet" || true; } || status=$?
  awk -v ctest=1 -v prefix='   ' -f "$skipped_tests" Testing/Temporary/LastTest.log
  return "$status"
}
