# The frame of a scripts/test run, sourced by it: the stages and set-ups that the files of
# scripts/test.d register, the scratch directory, the stage headings and the one verdict line.
# shellcheck disable=SC2034  # jobs and root are for the other files of scripts/test

jobs=${LUVIC_JOBS:-$(nproc)}  # LUVIC_JOBS: fewer parallel jobs on a shared machine
root=false
[ "$(id -u)" = 0 ] && root=true
quick=false    # a --quick run: the release build is made without the timing tools
chosen=false   # the stages were named on the command line

# The stages in the full run's order, as the files of scripts/test.d (named NN-STAGE.bash, in that
# order) register them.
stages=()
declare -A stage_about stage_quick stage_needs
# stage DESCRIPTION [--quick] [SET-UP...], in scripts/test.d/NN-NAME.bash: stage NAME, run by its
# function stage_NAME (a hyphen as an underscore). --quick: scripts/test --quick runs it too. Each
# SET-UP is done before it, unless this run has done it already.
stage() {
  local name=${BASH_SOURCE[1]##*/}
  name=${name#[0-9][0-9]-}
  name=${name%.bash}
  stages+=("$name")
  stage_about[$name]=$1
  shift
  stage_quick[$name]=false
  if [ "${1-}" = --quick ]; then
    stage_quick[$name]=true
    shift
  fi
  local want
  for want; do known_setup "$want"; done
  stage_needs[$name]="$*"
}
# Prints the stages, one a line with what it does, in the full run's order.
list_stages() {
  local name quick
  for name in "${stages[@]}"; do
    quick=
    ${stage_quick[$name]} && quick="  (--quick too)"
    printf '%-13s %s%s\n' "$name" "${stage_about[$name]}" "$quick"
  done
}
known_stage() {
  [ -n "${stage_about[$1]+set}" ]
}

# What several stages need made first: done once in a run, by the first stage that needs it.
declare -A setup_about setup_action setup_when setup_done
# setup NAME DESCRIPTION FUNCTION [CONDITION]: set-up NAME, made by FUNCTION; not made where the
# command CONDITION fails. A set-up with no DESCRIPTION prints nothing of its own.
setup() {
  setup_about[$1]=$2
  setup_action[$1]=$3
  setup_when[$1]=${4-}
}
# A stage file or a stage that names a set-up no file made stops the run at once.
known_setup() {
  [ -n "${setup_action[$1]+set}" ] || { echo "scripts/test: no set-up \"$1\"" >&2; exit 2; }
}
# need SET-UP [--heading]: makes it now, unless this run has. Within a stage it is part of that
# stage; made ahead of a stage (--heading) it has a heading of its own, and its name for the verdict.
need() {
  known_setup "$1"
  ${setup_done[$1]:-false} && return 0
  setup_done[$1]=true
  if [ -n "${setup_when[$1]}" ] && ! ${setup_when[$1]}; then
    return 0
  fi
  if [ "${2-}" = --heading ] && [ -n "${setup_about[$1]}" ]; then
    begin "set-up: ${setup_about[$1]}"
  fi
  "${setup_action[$1]}"
}
running=
run_stage() {
  local want
  for want in ${stage_needs[$1]}; do need "$want" --heading; done
  running=$1
  "stage_${1//-/_}"
}
# A stage that cannot run here says why when it was named on the command line; in a whole run it
# is left out without a word, as it always was.
not_run() {
  if $chosen; then echo "== $running: not run, $1"; fi
}

# One verdict line at the end: every stage passed, or the one that failed. Whatever a stage
# changed on the machine or left in /tmp is put back or removed: the kernel settings in
# $protections, a directory a stage made outside the tree ($planted) and the scratch directory.
current=
protections=()
planted=
put_back_protections() {
  for setting in ${protections[@]+"${protections[@]}"}; do echo 0 >"/proc/sys/fs/$setting"; done
}
finish() {
  local status=$?
  put_back_protections
  [ -n "${planted:-}" ] && rm -rf "$planted"
  rm -rf "$scratch"
  if [ "$status" = 0 ]; then
    echo "== all stages passed"
  else
    echo "== failed: ${current:-before the first stage} (status $status)" >&2
  fi
}
open_scratch() {
  scratch=$(mktemp -d /tmp/luvic-test.XXXXXX)
  chmod 755 "$scratch"
  trap finish EXIT
}
# Starts a stage: its heading, and its name for the verdict.
begin() {
  current=$1
  echo "== $1"
}
