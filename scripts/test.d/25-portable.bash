# The portable stage: the build without Linux's own calls (a named temporary output, fsync, the bell
# for the tone, no extended attributes copied), made with clang++: every test (as root the
# end-to-end ones once more as an unprivileged user), and a power cut.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "every test of the portable POSIX build (no Linux extras, clang++), a power cut" protections
stage_portable() {
  begin "every test, portable POSIX build (no Linux extras, clang++)"
  need portable-build
  # luvic.exe's runs are the Windows stage's.
  (cd build-portable && run_ctest --timeout 600 -E UnderWine)
  if $root && command -v setpriv >/dev/null; then
    end_to_end_as_unprivileged_user build-portable portable | one_line_skips "   "
  fi
  # Its named temporary output, synced with fsync and renamed, must survive a power cut too.
  local status=0
  scripts/crash-test build-portable/luvic >"$scratch/crash-portable.log" 2>&1 || status=$?
  case $status in
    0) echo "   power-cut test: $(tail -n 1 "$scratch/crash-portable.log")" ;;
    77) echo "   power-cut test skipped (needs root, loop devices and mkfs.ext4)" ;;
    *) cat "$scratch/crash-portable.log"; exit "$status" ;;
  esac
}
