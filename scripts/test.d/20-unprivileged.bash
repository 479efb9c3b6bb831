# The unprivileged stage: as root, build/'s end-to-end and unit tests again as uid 65534, since
# root's disregard of permission bits hides the faults that lose an ordinary user's files.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "build/'s end-to-end and unit tests as uid 65534 (as root)" release-build protections
stage_unprivileged() {
  if ! $root || ! command -v setpriv >/dev/null; then
    not_run "needs root and setpriv"
    return 0
  fi
  begin "end-to-end and unit tests as an unprivileged user (uid 65534)"
  end_to_end_as_unprivileged_user build unprivileged | one_line_skips "   "
  # The unit tests too: those on real files that root's disregard of permission bits would skip.
  cp build/tests/luvic_unit_tests "$scratch/unprivileged/"
  as_unprivileged "$scratch/unprivileged" ./luvic_unit_tests | one_line_skips "   "
}
