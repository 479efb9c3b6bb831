# The power-cut stage: a power cut just after a run of build/luvic must leave the old output or the
# new one whole (scripts/crash-test: as root, ext4 on a loop device).
stage "a power cut just after a run of build/luvic (as root; ext4 on a loop device)" release-build
stage_power_cut() {
  begin "power-cut test of the output (ext4 on a loop device)"
  local status=0
  scripts/crash-test build/luvic || status=$?
  case $status in
    0) ;;
    77) echo "   skipped (needs root, loop devices and mkfs.ext4)" ;;
    *) exit "$status" ;;
  esac
}
