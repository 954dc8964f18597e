#!/bin/sh
# Every numeric source holds its own bits: its first include is fp_strict.h,
# NUMTBX_FP_STRICT_BEGIN follows it and NUMTBX_FP_STRICT_END is its last
# line, so that no flag of a builder's can contract or widen what lies
# between. Then fp_strict.h itself: it compiles with our flags and refuses
# x87 arithmetic.
#
# usage: fp_strict_first.sh CXX GXX HEADER_DIR SOURCE...
# GXX is GCC's g++ for the x87 probe (Clang refuses -mfpmath=387 on x86-64
# itself), or - when there is none.
cxx=$1 gxx=$2 header_dir=$3
shift 3
failures=0
for source in "$@"; do
  problem=$(awk '
    /^[ \t]*#[ \t]*include/ && !first { first = $0 }
    first && !begin_seen && /[^ \t]/ && $0 != first { begin_seen = 1; begin = $0 }
    /[^ \t]/ { last = $0 }
    END {
      if (first !~ /^#include "fp_strict.h"$/) print "its first include is not \"fp_strict.h\": " first
      else if (begin != "NUMTBX_FP_STRICT_BEGIN") print "NUMTBX_FP_STRICT_BEGIN does not follow the include of fp_strict.h"
      else if (last != "NUMTBX_FP_STRICT_END") print "its last line is not NUMTBX_FP_STRICT_END"
    }' "$source")
  if [ -n "$problem" ]; then
    echo "FAIL: $source: $problem"
    failures=$((failures + 1))
  fi
done

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include "fp_strict.h"\nNUMTBX_FP_STRICT_BEGIN\ndouble f(double a, double b, double c) { return a * b + c; }\nNUMTBX_FP_STRICT_END\n' > "$probe/probe.cpp"
if ! "$cxx" -std=c++17 -O2 -ffp-contract=off -I"$header_dir" -c "$probe/probe.cpp" -o "$probe/probe.o"; then
  echo "FAIL: fp_strict.h does not compile with our flags"
  failures=$((failures + 1))
fi
# x87 arithmetic: FLT_EVAL_METHOD 2.
if [ "$gxx" = - ]; then
  echo "no g++ here: the x87 probe is skipped"
elif "$gxx" -std=c++17 -mfpmath=387 -I"$header_dir" -c "$probe/probe.cpp" -o "$probe/x87.o" > "$probe/x87.log" 2>&1 ||
   ! grep -q 'FLT_EVAL_METHOD' "$probe/x87.log"; then
  echo "FAIL: fp_strict.h does not refuse x87 arithmetic (-mfpmath=387):"
  cat "$probe/x87.log"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] ||
  echo "A numeric source starts with #include \"fp_strict.h\" and NUMTBX_FP_STRICT_BEGIN and ends with NUMTBX_FP_STRICT_END (crmath/fp_strict.h)."
echo "fp_strict checks: $# sources, $failures failure(s)"
[ "$failures" = 0 ]
