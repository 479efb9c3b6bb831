# The build stage: the release build, build/, which most other stages test.
stage "the release build, build/" --quick
stage_build() {
  begin build
  need release-build
}
