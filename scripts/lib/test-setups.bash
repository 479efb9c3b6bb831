# The set-ups scripts/test's stages need, sourced by it: builds that several stages test, and
# what the machine or the environment must hold for them. Each is made once in a run.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash

# The release build, build/. The timing tools are built too where Google Benchmark is installed
# (never run here), so that they keep building with the code; not for --quick.
release_build() {
  local bench=OFF
  ! $quick && package_installed libbenchmark-dev && bench=ON
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUVIC_TESTS=ON -DLUVIC_STATIC_RUNTIME=ON \
    -DLUVIC_SANITIZE=OFF -DLUVIC_FUZZ=OFF -DLUVIC_BENCH="$bench" >/dev/null
  build build
}
setup release-build "the release build (build/)" release_build

# The POSIX side as it builds where Linux's own calls are missing (macOS, the BSDs), with clang++
# where every other build but the fuzz targets' takes g++: the code must build and pass with both.
portable_build() {
  CC=clang CXX=clang++ cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUVIC_LINUX_EXTRAS=OFF -DLUVIC_TESTS=ON -DLUVIC_STATIC_RUNTIME=ON -DLUVIC_SANITIZE=OFF \
    -DLUVIC_FUZZ=OFF >/dev/null
  build build-portable
}
setup portable-build "the portable POSIX build (build-portable/, clang++)" portable_build

# luvic.exe, cross-built with MinGW-w64; nothing without it and Wine.
windows_build() {
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DLUVIC_TESTS=OFF >/dev/null
  build build-windows
}
setup windows-build "the Windows build (build-windows/)" windows_build windows_tools_installed

# A booted Debian protects links, planted files and FIFOs in sticky shared directories (systemd
# sets this); some containers do not. The tests of them need the protection the program relies on;
# as root it is switched on, and the machine's own settings are put back at the end.
protect_shared_directories() {
  $root || return 0
  local setting value
  for setting in protected_symlinks protected_regular protected_fifos; do
    value=$(cat "/proc/sys/fs/$setting" 2>/dev/null) || continue
    if [ "$value" = 0 ] && echo 1 >"/proc/sys/fs/$setting" 2>/dev/null; then
      protections+=("$setting")
    fi
  done
}
setup protections "" protect_shared_directories

# The packages carry the last commit's time, not the build's, so that another build of the same
# source gives the same bytes.
source_date() {
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
  export SOURCE_DATE_EPOCH
}
setup source-date "" source_date
