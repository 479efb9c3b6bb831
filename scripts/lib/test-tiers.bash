# How scripts/test's stages start the test programs, sourced by it: with every signal's default
# action, and the end-to-end tests as an unprivileged user.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash

# Runs a command with every signal's default action and none blocked: the signal tests need them,
# and a start with nohup or from a background job would have ignored some (ctest resets them for
# its own runs; bash cannot, so perl does).
with_default_signals() {
  # shellcheck disable=SC2016
  perl -MPOSIX -e '$SIG{$_} = "DEFAULT" for keys %SIG;
    sigprocmask(SIG_SETMASK, POSIX::SigSet->new); exec @ARGV or die "$ARGV[0]: $!\n"' "$@"
}
# Root may write where the permission bits say no, and so hides the faults that lose an ordinary
# user's files. The end-to-end tests of build directory $1 as uid 65534, on copies of the program,
# the tests and the examples in $scratch/$2, where that user can reach them (a clone in /root is
# closed to it). The install tests need to write into the build tree: they run as root only.
end_to_end_as_unprivileged_user() {
  local tier=$scratch/$2
  mkdir "$tier"
  cp "$1/luvic" "$1/tests/luvic_end_to_end_tests" "$tier/"
  # The twin a preloaded clock reaches, where the program is linked whole.
  if [ -e "$1/luvic_shared_libc" ]; then cp "$1/luvic_shared_libc" "$tier/"; fi
  cp -r examples "$tier/examples"
  chmod -R a+rX "$tier"
  (cd "$tier" && with_default_signals setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME=/tmp TMPDIR=/tmp LUVIC_TEST_PROGRAM="$tier/luvic" \
    LUVIC_TEST_EXAMPLES="$tier/examples" ./luvic_end_to_end_tests \
    --gtest_filter='-InstallTest.*')
}
