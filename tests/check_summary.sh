#!/bin/sh
# The end of make check: each test's summary line (each names what it ran),
# every test ctest skipped with the reason its output gives, and the hosts
# the configure did not find.
#
# usage: check_summary.sh BUILD_DIR CTEST_OUTPUT
build=$1 ctest_output=$2
log=$build/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
# ctest's own list of the tests that did not run: "  12 - NAME (Skipped)"
# (or Disabled).
skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$ctest_output" |
  sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (\(Skipped\|Disabled\))$/\1/p')
awk -v skipped="$skipped" '
  BEGIN { n = split(skipped, list, "\n"); for (i = 1; i <= n; i++) if (list[i] != "") want[list[i]] = 1 }
  /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next }
  /^Output:$/ { inside = 1; getline; next }
  /^<end of output>$/ { inside = 0; next }
  inside && /cases passed|checks: / { sub(/^[0-9]+: /, ""); print }
  # A skip says why on its first line that speaks of it; GoogleTest puts the
  # reason on the line after "Skipped".
  inside && (name in want) && !(name in reason) {
    if (after_skipped) { reason[name] = $0; after_skipped = 0 }
    else if ($0 ~ /: Skipped$/) after_skipped = 1
    else if (tolower($0) ~ /skip/ && $0 !~ /^\[  SKIPPED \]/) reason[name] = $0
  }
  END {
    if (n == 0) exit
    print "Tests skipped:"
    for (i = 1; i <= n; i++) if (list[i] != "")
      printf "  %s: %s\n", list[i], (list[i] in reason) ? reason[list[i]] : "(no reason in its output)"
  }' "$log"
if [ -s "$build/skipped-hosts.txt" ]; then
  echo "Hosts skipped (not installed):"
  sed 's/^/  /' "$build/skipped-hosts.txt"
fi
