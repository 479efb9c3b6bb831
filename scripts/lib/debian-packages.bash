# The Debian packages a script needs, sourced by the scripts: need_packages checks them, installs
# the missing ones as root, and otherwise prints the one apt-get line to run and stops.
#
#   need_packages SCRIPT PACKAGE... [--optional PACKAGE...]
#
# Optional packages are installed too as root; for another user they are named on the same line,
# marked optional, and the run goes on without them when only they are missing.

# Installed with the libraries they recommend, as a desktop has them; the rest without.
packages_with_recommends=(wine wine64)

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

need_packages() {
  local script=$1 optional=false p
  shift
  local missing=() missing_optional=()
  for p in "$@"; do
    if [ "$p" = --optional ]; then
      optional=true
    elif ! package_installed "$p"; then
      if $optional; then missing_optional+=("$p"); else missing+=("$p"); fi
    fi
  done
  local all=("${missing[@]}" "${missing_optional[@]}")
  [ ${#all[@]} -eq 0 ] && return 0

  local plain=() recommended=()
  for p in "${all[@]}"; do
    if [[ " ${packages_with_recommends[*]} " == *" $p "* ]]; then
      recommended+=("$p")
    else
      plain+=("$p")
    fi
  done
  if [ "$(id -u)" = 0 ]; then
    echo "== installing: ${all[*]}"
    apt-get update -qq
    if [ ${#plain[@]} -gt 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${plain[@]}" \
        >/dev/null
    fi
    if [ ${#recommended[@]} -gt 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${recommended[@]}" >/dev/null
    fi
    return 0
  fi

  # The line works as printed: with sudo where there is one, else to be run as root. It installs
  # what root's run would, Recommends only where root's takes them.
  local sudo=
  command -v sudo >/dev/null && sudo='sudo '
  local line="${sudo}apt-get update"
  [ ${#plain[@]} -gt 0 ] && line+=" && ${sudo}apt-get install --no-install-recommends ${plain[*]}"
  [ ${#recommended[@]} -gt 0 ] && line+=" && ${sudo}apt-get install ${recommended[*]}"
  local note=
  [ ${#missing_optional[@]} -gt 0 ] &&
    note="   # optional: ${missing_optional[*]} (their stages are skipped without them)"
  if [ ${#missing[@]} -gt 0 ]; then
    local how='as root'
    [ -n "$sudo" ] && how='with sudo'
    echo "$script: Debian packages missing; install them $how:" >&2
    echo "$line$note" >&2
    exit 1
  fi
  echo "== optional Debian packages missing: ${missing_optional[*]}"
  echo "   $line$note"
}
