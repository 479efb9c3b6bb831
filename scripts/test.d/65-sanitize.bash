# The sanitize stage: the whole suite again, built for AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/; a report ends the test it came in.
stage "every test under AddressSanitizer and UndefinedBehaviorSanitizer" protections
stage_sanitize() {
  begin "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DLUVIC_SANITIZE=ON -DLUVIC_TESTS=ON \
    >/dev/null
  build build-sanitize
  (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest --timeout 900)
}
