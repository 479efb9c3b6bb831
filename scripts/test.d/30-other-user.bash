# The other-user stage: a second local account attacks the first one's runs while they wait in
# their templates, in shared sticky, setgid and own directories: root runs the tests as the two
# users (uid 65534 the runner, 65533 the other). The cases that fail on today's program are skipped
# as known faults; each is tried once more, to tell which still fail and which pass now (then their
# mark goes).
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "a second local user against the runs (as root; both builds)" \
  release-build portable-build protections
stage_other_user() {
  begin "another local user against the runs (uid 65534 attacked by uid 65533)"
  if $root; then
    other_user_tier build
    other_user_tier build-portable
  else
    echo "   skipped: needs root, to run the tests as two other users"
  fi
}
# Runs the tier's cases of build directory $1, then its known faults.
other_user_tier() {
  local log=$scratch/other-user-$1.log known name
  with_default_signals "$1/tests/luvic_end_to_end_tests" --gtest_filter='Cases/AnotherUser.*' \
    >"$log" 2>&1 || { cat "$log"; echo "   $1: the other-user tier failed (above)" >&2; return 1; }
  echo "   $1: $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1 cases passed/p' "$log")"
  # A skip's reason is the line after "Skipped"; a known fault's names it on the one before its
  # "[  SKIPPED ]" line.
  awk '/: Skipped$/{getline; if ($0 !~ /^known fault: /) print "   '"$1"': skipped, " $0}' "$log" |
    sort -u
  known=$(awk '/^known fault: /{k=1; next}
    k && /^\[  SKIPPED \]/{sub(/.*\//, "", $4); print $4; k=0}' "$log")
  [ -n "$known" ] || return 0
  # shellcheck disable=SC2001  # a prefix for each name of the list
  LUVIC_TEST_KNOWN_FAULTS=1 with_default_signals "$1/tests/luvic_end_to_end_tests" \
    --gtest_filter="$(sed 's|^|Cases/AnotherUser.*/|' <<<"$known" | paste -sd:)" \
    >"$log.known" 2>&1 || true
  for name in $known; do
    if grep -qE "^\[  FAILED  \] .*/$name(,| )" "$log.known"; then
      echo "   $1: known fault, still there: $name"
    else
      echo "   $1: marked as a known fault, passes now: $name"
    fi
  done
}
