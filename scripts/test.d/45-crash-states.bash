# The crash-states stage: every state a power cut could leave during a run, under a strict and a
# weak persistence model, rebuilt and run again (scripts/crash-states): the instrument's own tests
# and self-check, then both builds' programs (as root each set-up also as uid 65534). The whole
# report only when something fails.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "every crash state of a run, recorded with strace (both builds)" release-build portable-build
stage_crash_states() {
  begin "crash states of a run, recorded with strace (strict and weak models, both builds)"
  /usr/bin/python3 -m unittest discover -s tests/crash >"$scratch/crash-states.log" 2>&1 ||
    { cat "$scratch/crash-states.log"; exit 1; }
  echo "   the instrument's own tests: $(grep -E '^Ran ' "$scratch/crash-states.log")"
  local check status
  for check in --self-check "build/luvic build-portable/luvic"; do
    status=0
    # shellcheck disable=SC2086  # an option, or two programs
    LUVIC_JOBS=$jobs scripts/crash-states $check >"$scratch/crash-states.log" 2>&1 || status=$?
    case $status in
      0) echo "   $(tail -n 1 "$scratch/crash-states.log")" ;;
      77) echo "   $(tail -n 1 "$scratch/crash-states.log")"; break ;;
      *) cat "$scratch/crash-states.log"; exit "$status" ;;
    esac
  done
}
