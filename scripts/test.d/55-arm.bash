# The arm stage: the arm64, armhf and Raspberry Pi (ARMv6) programs, cross-built with Debian's cross
# compilers and run under qemu-user (no binfmt needed), the Pi's as the Pi Zero's and Pi 1's core
# (arm1176), which stops at any ARMv7 instruction: their unit tests; the build machine's end-to-end
# suite against each, their clock pinned by a preload of their own architecture; the same bytes as
# build/luvic at pinned times; their .deb files, which depend on the C library version their
# programs need, made by root and by an ordinary user without touching anything outside the build
# directory. The architectures' tests run side by side.
# shellcheck disable=SC2154  # jobs, root, quick and scratch: scripts/lib/test-frame.bash
stage "arm64, armhf and ARMv6 (Raspberry Pi) builds under qemu-user, and their packages" \
  release-build protections source-date
stage_arm() {
  begin "ARM builds (arm64, armhf, armv6 for the Raspberry Pi), tested under qemu-user"
  if ! arm_tools_installed; then
    echo "   skipped: needs ${arm_packages[*]} (apt-get install, as root)"
    return 0
  fi
  local arm_targets arm_runs target arch package_arch qemu_arch toolchain triplet cpu status run
  local shared debian rule before deb fields program libc expected qemu version runs
  sed -n 's/^\([^#][^ ]*\)  \(.*\)/   left out under qemu-user: \1 (\2)/p' \
    tests/qemu/skipped-end-to-end-tests
  # Debian architecture, Debian package architecture, qemu's, the toolchain, the libraries' tree
  # and the CPU to run as (- for qemu's default, which runs any code of the architecture).
  arm_targets=("arm64 arm64 aarch64 aarch64-linux-gnu aarch64-linux-gnu -"
    "armhf armhf arm arm-linux-gnueabihf arm-linux-gnueabihf -"
    "armv6 armhf arm armv6-raspberry-pi arm-linux-gnueabi arm1176")
  arm_runs=()
  for target in "${arm_targets[@]}"; do
    read -r arch _ qemu_arch toolchain triplet cpu <<<"$target"
    # Optimised as released, but without the debugging data, which would add a quarter to the
    # build's time; the tests are run here, not listed by running them after the build.
    # A build directory made before keeps its cache's toolchain and would warn that this is unused.
    cmake -S . -B "build-$arch" --no-warn-unused-cli \
      -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
      -DLUVIC_TESTS=ON -DLUVIC_SANITIZE=OFF -DLUVIC_FUZZ=OFF \
      -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
    build "build-$arch"
    [ "$cpu" = - ] && cpu=
    arm_tests "$arch" "$qemu_arch" "$triplet" "$cpu" >"$scratch/$arch.log" 2>&1 &
    arm_runs+=("$arch:$!")
  done
  # The Pi's core must refuse ARMv7 code (SIGILL, status 132), or its runs prove nothing.
  # (The shell that waits for it tells of the signal: its own words go too.)
  status=$({ (exec qemu-arm-static -cpu arm1176 -L /usr/arm-linux-gnueabihf build-armhf/luvic \
    --version) >/dev/null 2>&1; echo $?; } 2>/dev/null)
  if [ "$status" != 132 ]; then
    echo "   the ARMv7 program as an arm1176 ended with $status, not an illegal instruction" >&2
    exit 1
  fi
  echo "   armv6: the ARMv7 program (build-armhf) dies as an arm1176 with an illegal instruction"
  for run in "${arm_runs[@]}"; do
    arch=${run%%:*}
    wait "${run#*:}" ||
      { cat "$scratch/$arch.log"; echo "   $arch: tests failed (above)" >&2; exit 1; }
    grep -E '^(-- |skipped: |\[  (PASSED|SKIPPED) )' "$scratch/$arch.log" | sed "s/^/   $arch /"
    tail -n 1 "$scratch/$arch.log" | sed "s/^/   $arch: /"
  done
  # Debian's own symbols file and the packages' rule (the newest GLIBC_ version asked for) must
  # give the same libc6 version for the build machine's program.
  mkdir -p "$scratch/shlibdeps/debian"
  touch "$scratch/shlibdeps/debian/control"
  # (Of the build machine's twin with the C library shared, where build/luvic is linked whole.)
  shared=build/luvic
  [ -e build/luvic_shared_libc ] && shared=build/luvic_shared_libc
  debian=$(cd "$scratch/shlibdeps" && LC_ALL=C dpkg-shlibdeps -O "$OLDPWD/$shared" 2>/dev/null)
  rule="shlibs:Depends=libc6 (>= $(libc_needed objdump "$shared"))"
  [ "$debian" = "$rule" ] ||
    { echo "   $shared: Debian gives \"$debian\", the packages' rule \"$rule\"" >&2; exit 1; }
  echo "   the ARM packages' libc6 rule gives $shared Debian's own: ${rule#shlibs:Depends=}"
  # The packages, packed by root with a /shlibdeps in place that must stay as it is.
  if $root && [ ! -e /shlibdeps ]; then
    mkdir -p /shlibdeps/debian && echo "not the packer's" >/shlibdeps/debian/control
    planted=/shlibdeps
  fi
  before=$(outside_build)
  for target in "${arm_targets[@]}"; do
    read -r arch package_arch _ _ triplet cpu <<<"$target"
    rm -f "build-$arch"/luvic_*.deb
    (cd "build-$arch" && cpack -G DEB >"$scratch/cpack-$arch.log" 2>&1) ||
      { cat "$scratch/cpack-$arch.log"; exit 1; }
    deb=$(echo "build-$arch"/luvic_*.deb)
    fields=$(dpkg-deb -f "$deb" Architecture Depends)
    # Its Depends from the program it holds: libc6 at the version asked for, or nothing.
    rm -rf "$scratch/deb-$arch" && dpkg-deb -x "$deb" "$scratch/deb-$arch"
    program=$scratch/deb-$arch/usr/bin/luvic
    libc=$(libc_needed "$triplet-objdump" "$program")
    expected="Architecture: $package_arch${libc:+$'\n'Depends: libc6 (>= $libc)}"
    [ "$fields" = "$expected" ] ||
      { echo "   $deb: fields \"$fields\", where its program asks for \"$expected\"" >&2; exit 1; }
    qemu=(qemu-arm-static)
    [ "$arch" = arm64 ] && qemu=(qemu-aarch64-static)
    [ "$cpu" != - ] && qemu+=(-cpu "$cpu")
    version=$("${qemu[@]}" -L "/usr/$triplet" "$program" --version)
    [ "$version" = "luvic 4.02" ] || { echo "   $deb: its luvic says \"$version\"" >&2; exit 1; }
    runs=runs
    [ "$cpu" != - ] && runs="runs as an $cpu"
    echo "   $deb: ${fields//$'\n'/, }; its luvic $runs"
    if command -v lintian >/dev/null; then
      packaging/lint-deb "$deb"
    fi
  done
  [ "$(outside_build)" = "$before" ] || { echo "   packing changed /shlibdeps" >&2; exit 1; }
  if [ -n "${planted:-}" ]; then
    rm -rf "$planted"
    planted=
  fi
  # And by an ordinary user, in a copy that user can write: nothing outside it is needed either.
  if $root && command -v setpriv >/dev/null; then
    mkdir -p "$scratch/arm-user/luvic"
    tar --exclude='./build*' --exclude=./out --exclude=./.git -cf - . |
      tar -xf - -C "$scratch/arm-user/luvic"
    # shellcheck disable=SC2016  # expanded by the user's shell
    as_unprivileged "$scratch/arm-user" sh -c 'cd luvic &&
      cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
        -DLUVIC_TESTS=OFF >/dev/null && cmake --build build-arm64 -j"$1" >/dev/null &&
      cd build-arm64 && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }' - "$jobs"
    deb=$scratch/arm-user/luvic/build-arm64/luvic_4.02-1_arm64.deb
    [ "$(dpkg-deb -f "$deb" Depends)" = "$(dpkg-deb -f build-arm64/luvic_*.deb Depends)" ] ||
      { echo "   $deb: another Depends than root's" >&2; exit 1; }
    echo "   build-arm64/luvic_4.02-1_arm64.deb packed by uid 65534 too, in a copy of its own"
  fi
}
# The end-to-end tests of the program of build-$1, run by qemu-$2-static with the libraries of
# /usr/$3 (as CPU $4 where given), from copies in $scratch/$1 that every user can reach; and its
# unit tests.
arm_tests() {
  local arch=$1 root=/usr/$3 dir=$scratch/$1
  local qemu=("qemu-$2-static" -L "$root")
  [ -n "${4-}" ] && qemu+=(-cpu "$4")
  mkdir "$dir"
  cp "build-$arch/luvic" "$dir/luvic-$arch"
  cp "build-$arch/tests/libluvic_pinned_clock.so" "$dir/"
  # A preload cannot reach a program linked whole (the Pi's): the runs at pinned dates take the
  # same program built with the C library shared.
  local pinned=$dir/luvic-$arch
  if [ -e "build-$arch/luvic_shared_libc" ]; then
    pinned=$dir/luvic-$arch-shared-libc
    cp "build-$arch/luvic_shared_libc" "$pinned"
  fi
  # The program as the end-to-end tests start it; libfaketime's preload becomes the pinned clock.
  # (The shell, preloaded with libfaketime, removes the two files it left in /dev/shm, since it
  # execs qemu-user instead of ending.)
  printf '%s\n' '#!/bin/sh' "program=$dir/luvic-$arch" \
    "case \"\${LD_PRELOAD-}\" in" \
    "  *libfaketime*) rm -f /dev/shm/faketime_shm_\$\$ /dev/shm/sem.faketime_sem_\$\$" \
    "    LD_PRELOAD=$dir/libluvic_pinned_clock.so program=$pinned ;;" "esac" \
    "exec ${qemu[*]} \"\$program\" \"\$@\"" >"$dir/luvic"
  chmod -R a+rX "$dir"
  chmod 755 "$dir/luvic"
  echo "-- unit tests"
  "${qemu[@]}" "build-$arch/tests/luvic_unit_tests" | one_line_skips ""
  # What qemu-user cannot carry, left out by name and told why.
  local skipped
  skipped=$(grep -v '^#' tests/qemu/skipped-end-to-end-tests | cut -d' ' -f1 | paste -sd:)
  echo "-- end-to-end tests"
  # Emulated, the program reads a 2 GiB file in about 25 s where it takes 2 s natively.
  LUVIC_TEST_PROGRAM=$dir/luvic LUVIC_TEST_EXAMPLES=$PWD/examples LUVIC_TEST_TIME_SCALE=8 \
    with_default_signals build/tests/luvic_end_to_end_tests \
    --gtest_filter="-$skipped" | one_line_skips ""
  # The example set-up at pinned times, to its file and to standard output: every byte written,
  # the messages and the status as the build machine's program gives them.
  echo "-- the same bytes as build/luvic"
  # At pinned times build/luvic is its twin with the C library shared, where it is linked whole.
  local native_pinned=$PWD/build/luvic
  [ -e build/luvic_shared_libc ] && native_pinned=$PWD/build/luvic_shared_libc
  local faketime when options run
  faketime=$(echo /usr/lib/*/faketime/libfaketime.so.1)
  for when in "2026-12-31 23:59:59" "2027-01-01 00:00:07" "2027-06-15 08:05:09" \
    "2038-01-19 03:14:08" "2040-02-29 12:00:00"; do
    for options in "" "-o:"; do
      for run in "amd64 $native_pinned" "$arch $dir/luvic"; do
        # shellcheck disable=SC2086  # two words: the architecture and its program
        set -- $run
        rm -rf "$dir/run-$1" && cp -r examples "$dir/run-$1"
        # libfaketime leaves two files in /dev/shm named after each process it is preloaded
        # into (env execs the program, so that is $!): removed once the run has ended.
        # shellcheck disable=SC2086  # no options, or one
        (cd "$dir/run-$1" && status=0 &&
          { env TZ=UTC LD_PRELOAD="$faketime" FAKETIME="$when" "$2" $options </dev/null \
            >stdout 2>stderr & pid=$!; wait "$pid" || status=$?
            rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"; } &&
          echo "$status" >status)
      done
      diff -r "$dir/run-amd64" "$dir/run-$arch" || { echo "at $when, luvic $options" >&2; exit 1; }
    done
  done
  echo "the same bytes at 5 pinned times, to the file and to standard output"
}
# The newest C library version a program asks for (GLIBC_2.34 and so on), read by the cross
# toolchain's objdump ($1) from its dynamic symbols; nothing for a program linked whole.
libc_needed() {
  { LC_ALL=C "$1" -T "$2" 2>/dev/null || true; } |
    { grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' || true; } | sed 's/^GLIBC_//' | sort -uV | tail -n 1
}
# A snapshot of /shlibdeps, where packing once made its work directory and removed it with all
# that was there.
outside_build() {
  # Nothing there is an answer too (a user's run plants nothing), not a failure of the stage.
  { find /shlibdeps -printf '%p %y %s %T@\n' 2>/dev/null || true; } | sort
}
