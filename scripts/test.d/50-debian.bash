# The debian stage: the Debian package as README.md builds it, with the system's C++ runtime.
# lintian reads it as an ordinary user (it warns against running as root) and must find no error
# and no warning.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "the Debian package, checked by lintian" source-date
stage_debian() {
  begin "Debian package, checked by lintian"
  if ! command -v lintian >/dev/null; then
    echo "   skipped: lintian is not installed (apt-get install lintian)"
    return 0
  fi
  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUVIC_TESTS=OFF \
    -DLUVIC_STATIC_RUNTIME=OFF -DLUVIC_SANITIZE=OFF -DLUVIC_FUZZ=OFF >/dev/null
  build build-deb
  rm -f build-deb/luvic_*.deb
  (cd build-deb && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
  local deb contents f
  deb=$(echo build-deb/luvic_*.deb)
  echo "   $deb"
  # What lintian cannot know the package should hold: the libraries it needs, and its files.
  [ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "   $deb has no Depends: line" >&2; exit 1; }
  contents=$(dpkg-deb -c "$deb")
  for f in usr/bin/luvic usr/share/man/man1/luvic.1.gz usr/share/bash-completion/completions/luvic \
      usr/share/doc/luvic/copyright usr/share/doc/luvic/changelog.Debian.gz \
      usr/share/doc/luvic/examples/LUVIC.CFG; do
    grep -q " \./$f\$" <<<"$contents" || { echo "   $deb lacks /$f" >&2; exit 1; }
  done
  packaging/lint-deb "$deb"
}
