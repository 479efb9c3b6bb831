# The Debian packages scripts/test needs, sourced by it: those of every run, then the others of a
# whole run in the order it asks for them, each with the stages and set-ups it is for.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash

# Every run's, --quick's too.
base_packages=(cmake g++ make libgtest-dev tmux faketime groff-base bash-completion strace)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64)
# The ARM programs' cross compilers and qemu-user to run them.
arm_packages=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-arm-linux-gnueabi qemu-user-static)
# PACKAGE KIND FOR...: KIND is needed, root (needed by root's run only: the power-cut test's
# e2fsprogs and bindfs for the test of a file system that refuses a mode change) or optional (its
# stages are skipped without it, as another user's run goes on without it).
more_packages=(
  "clang needed portable portable-build fuzz"
  "clang-format needed layout"
  "libclang-rt-14-dev needed fuzz"
  "util-linux needed unprivileged portable other-user power-cut debian arm"
  "file needed debian arm same-bytes"
  "dpkg-dev needed debian arm same-bytes"
  "e2fsprogs root portable power-cut"
  "bindfs root tests portable arm sanitize"
  "lintian optional debian arm"
  # The timing tools are built with the release build where Google Benchmark is installed.
  "libbenchmark-dev optional build release-build"
)
for p in "${windows_packages[@]}"; do more_packages+=("$p optional windows windows-build"); done
for p in "${arm_packages[@]}"; do more_packages+=("$p optional arm same-bytes"); done

windows_tools_installed() {
  local p
  for p in "${windows_packages[@]}"; do package_installed "$p" || return 1; done
}
arm_tools_installed() {
  local p
  for p in "${arm_packages[@]}"; do package_installed "$p" || return 1; done
}

# choose_packages all | quick | NAME...: sets packages to need_packages' arguments for a whole
# run, a --quick one, or the stages and set-ups named.
choose_packages() {
  packages=("${base_packages[@]}")
  [ "$1" = quick ] && return 0
  local optional=() row package kind users
  for row in "${more_packages[@]}"; do
    read -r package kind users <<<"$row"
    [ "$1" = all ] || for_one_of "$users" "$@" || continue
    case $kind in
      root) $root && packages+=("$package") ;;
      optional) optional+=("$package") ;;
      *) packages+=("$package") ;;
    esac
  done
  if [ ${#optional[@]} -gt 0 ]; then packages+=(--optional "${optional[@]}"); fi
}
# for_one_of "USER..." NAME...: whether one of the names is among the users.
for_one_of() {
  local users=" $1 " name
  shift
  for name; do [[ $users == *" $name "* ]] && return 0; done
  return 1
}
