# A skipped test as one line, "skipped: NAME: the reason's first line" after `prefix`, so that a
# reason quoting a tool's whole output (a sanitizer's report) stays one line.
#   awk [-v prefix=TEXT] -f scripts/lib/skipped-tests.awk     the output of a GoogleTest program
#       run without --gtest_brief, passed on as --gtest_brief=1 would have it (no line for a
#       passing test), but with each skipped test's lines ("FILE:LINE: Skipped", the reason,
#       "[  SKIPPED ] NAME (N ms)") made one, and the closing list of their names left out
#   awk -v ctest=1 [-v prefix=TEXT] -f ... LastTest.log       one line per test ctest skipped
#       (its log, Testing/Temporary/LastTest.log), nothing else

# The reason: the first line after "Skipped" that says something.
/: Skipped$/ { if (!seen) reason = ""; seen = 1; in_reason = 1; next }
in_reason && /^\[  SKIPPED \] / { in_reason = 0 }
in_reason { if (reason == "" && $0 != "") reason = $0; next }

ctest && /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[^:]*: /, "", name); seen = 0; next }
ctest && /^Skip regular expression found in output/ {
  print prefix "skipped: " name (reason == "" ? "" : ": " reason)
  seen = 0
  next
}
ctest { next }

/^\[ RUN      \] |^\[       OK \] |^\[----------\] |^$/ { next }
/^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
  name = $0
  sub(/^\[  SKIPPED \] /, "", name)
  sub(/ \([0-9]+ ms\)$/, "", name)
  print prefix "skipped: " name (reason == "" ? "" : ": " reason)
  seen = 0
  next
}
/^\[  SKIPPED \] [0-9]+ tests?, listed below:$/ {
  sub(/, listed below:$/, "")
  print
  listing = 1
  next
}
listing && /^\[  SKIPPED \] / { next }
{ listing = 0; print }
