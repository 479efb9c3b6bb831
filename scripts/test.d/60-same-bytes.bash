# The same-bytes stage: release files build the same bytes again from the same source. Another
# copy of it in another directory, built minutes later in another time zone and language, must
# give the .deb (and where Wine is there, the zip) byte for byte. Where every cross compiler is
# there, the copy's are scripts/release's, which must work in that language too.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "a second build in another directory, time zone and language: the same .deb and zip" \
  windows-build source-date
stage_same_bytes() {
  begin "the same bytes from a second build (another directory, time zone and language)"
  # The .deb's dependencies come from dpkg-shlibdeps (Debian package dpkg-dev).
  if ! command -v dpkg-shlibdeps >/dev/null; then
    echo "   skipped: needs dpkg-dev (apt-get install, as root)"
    return 0
  fi
  local deb_options windows_options again same f windows=false arm=false
  windows_tools_installed && windows=true
  arm_tools_installed && arm=true
  deb_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUVIC_TESTS=OFF -DLUVIC_STATIC_RUNTIME=OFF
    -DLUVIC_SANITIZE=OFF -DLUVIC_FUZZ=OFF)
  windows_options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DLUVIC_TESTS=OFF)
  again=$scratch/again/luvic
  mkdir -p "$again"
  tar --exclude='./build*' --exclude=./out --exclude=./.git -cf - . | tar -xf - -C "$again"
  # Here in UTC and this run's language; there in Tokyo's time and in German (dpkg's tools and
  # lintian speak it), where scripts/release once stopped at dpkg-shlibdeps' German warnings.
  cmake -S . -B build-deb "${deb_options[@]}" >/dev/null
  TZ=UTC package build-deb DEB
  same=(build-deb/luvic_4.02-1_amd64.deb)
  $windows && TZ=UTC package build-windows ZIP && same+=(build-windows/luvic-4.02-win64.zip)
  if $windows && $arm; then
    (cd "$again" && TZ=Asia/Tokyo LANGUAGE=de LUVIC_JOBS=$jobs scripts/release \
      >"$scratch/release.log" 2>&1) || { cat "$scratch/release.log"; exit 1; }
    echo "   scripts/release in German, in Tokyo: $(wc -l <"$again/out/release/SHA256SUMS") files"
    sed -n 's|^   out/release/\(luvic_[^:]*\): \(.*\)|   \1: \2|p' "$scratch/release.log"
    copy() { echo "$again/out/release/${1##*/}"; }
  else
    (cd "$again" && cmake -S . -B build-deb "${deb_options[@]}" >/dev/null &&
      TZ=Asia/Tokyo LANGUAGE=de package build-deb DEB)
    if $windows; then
      (cd "$again" && cmake -S . -B build-windows "${windows_options[@]}" >/dev/null &&
        TZ=Asia/Tokyo LANGUAGE=de package build-windows ZIP)
    fi
    copy() { echo "$again/$1"; }
  fi
  for f in "${same[@]}"; do
    cmp "$f" "$(copy "$f")" || { echo "   $f: a second build differs" >&2; exit 1; }
    echo "   $f: the same bytes ($(sha256sum <"$f" | cut -c1-16)...)"
  done
}
package() {  # $1 a build directory, $2 its cpack generator
  build "$1"
  rm -f "$1"/luvic[-_]*.deb "$1"/luvic-*.zip
  (cd "$1" && cpack -G "$2" >"$scratch/cpack-$2.log" 2>&1) ||
    { cat "$scratch/cpack-$2.log"; exit 1; }
}
