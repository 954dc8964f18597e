#!/bin/sh
# Every compile of the tree takes our floating-point flags, and they decide:
# each command of each compile_commands.json (the Linux build, the Windows
# cross build) holds -O2 and -ffp-contract=off as the last -O and the last
# -ffp-contract, and no flag that changes values; then the same of what
# mkoctfile compiles with when given our CXXFLAGS (Octave's own flags come
# with it: its XTRA_CXXFLAGS, the compiler named in CXX).
#
# usage: build_flags.sh COMPILE_COMMANDS.json... [--octave MKOCTFILE CXXFLAGS]
failures=0

# check WHAT FLAGS: one compile's flags.
check() {
  problem=$(printf '%s\n' "$2" | tr ' ' '\n' | awk '
    /^-O/ { opt = $0 }
    /^-ffp-contract=/ { contract = $0 }
    /^(-ffast-math|-Ofast|-march=native|-mtune=native|-funsafe-math-optimizations|-ffp-model=fast|-fassociative-math|-freciprocal-math|-mfpmath=387)$/ { bad = bad " " $0 }
    END {
      if (bad) print "has" bad
      else if (opt != "-O2") print "its last -O is " (opt ? opt : "missing")
      else if (contract != "-ffp-contract=off") print "its last -ffp-contract is " (contract ? contract : "missing")
    }')
  if [ -n "$problem" ]; then
    echo "FAIL: $1 $problem"
    failures=$((failures + 1))
  fi
}

summary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --octave)
      mkoctfile=$2 flags=$3
      shift 3
      all=$(CXXFLAGS="$flags" "$mkoctfile" -p ALL_CXXFLAGS) && cxx=$(CXXFLAGS="$flags" "$mkoctfile" -p CXX) ||
        { echo "FAIL: $mkoctfile -p does not answer"; failures=$((failures + 1)); continue; }
      check "mkoctfile's compile ($cxx $all)" "$cxx $all"
      summary="$summary, mkoctfile"
      ;;
    *)
      commands=$1
      shift
      if [ ! -f "$commands" ]; then
        echo "FAIL: $commands is missing"
        failures=$((failures + 1))
        continue
      fi
      count=0
      # One "command" line per compile, as CMake writes the file.
      while IFS= read -r line; do
        count=$((count + 1))
        command=$(printf '%s\n' "$line" | sed 's/^ *"command": "//; s/",\{0,1\} *$//')
        source=${command##* }
        check "$source ($commands)" "$command"
      done <<EOF
$(grep '^ *"command": ' "$commands")
EOF
      [ "$count" -gt 0 ] || { echo "FAIL: $commands lists no compile"; failures=$((failures + 1)); }
      summary="$summary, $count in $commands"
      ;;
  esac
done
echo "build flags: ${summary#, }; $failures failure(s)"
[ "$failures" = 0 ]
