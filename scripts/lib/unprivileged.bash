# Runs a command as the unprivileged user (uid 65534), sourced by scripts/test: started in a
# directory of the caller's choosing that the user can reach (a clone in /root is closed to it),
# with that directory as its home and its temporary files in it, so that nothing stays in /tmp.
#
#   as_unprivileged DIRECTORY COMMAND [ARGUMENT...]
#
# DIRECTORY is made writable for the user; the command's status and its own words come back.
as_unprivileged() {
  local directory=$1
  shift
  mkdir -p "$directory/tmp"
  chmod -R a+rwX "$directory"
  (cd "$directory" && setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$directory" TMPDIR="$directory/tmp" "$@")
}
