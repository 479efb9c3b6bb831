# The fuzz stage: a short run of each libFuzzer target, as scripts/fuzz builds and lists them.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "each fuzz target for 10 seconds (scripts/fuzz)"
stage_fuzz() {
  if [ ! -x scripts/fuzz ]; then
    not_run "scripts/fuzz is not there"
    return 0
  fi
  begin "fuzz targets, a short run each"
  # Each target runs on one core; scripts/fuzz runs at most 4 at once.
  scripts/fuzz 10 "$((jobs < 4 ? jobs : 4))"
}
