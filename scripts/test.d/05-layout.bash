# The layout stage: the sources as .clang-format lays them out (clang-format -i FILE mends a file).
stage "the sources as .clang-format lays them out (clang-format)"
stage_layout() {
  begin "layout of the sources (clang-format)"
  find src tests fuzz bench \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
}
