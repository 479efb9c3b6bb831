# The tests stage: the release build's unit and end-to-end tests, under ctest.
stage "the unit and end-to-end tests of build/" --quick release-build protections
stage_tests() {
  begin tests
  (cd build && run_ctest --timeout 600)
}
