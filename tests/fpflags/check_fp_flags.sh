#!/bin/sh
# The plug-ins and crmath, built by GCC and by Clang with a builder's
# value-changing flags (FLAGS after ours: contraction into fused
# multiply-adds allowed, an FMA target), must give the bits of the normal
# build: the case table on the stand-in host, and crmath on COUNT random
# inputs per function, digest against digest.
#
# usage: check_fp_flags.sh BUILD_DIR JOBS FLAGS [COUNT]
set -eu
build=$1 jobs=$2 flags=$3 count=${4:-1000000}
normal=$build/tests/fpflags/crmath_bits
if [ ! -x "$normal" ]; then
  echo "check-fp-flags: $normal is missing (build the normal tree first)"; exit 1
fi
if ! grep -qw fma /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then
  echo "check-fp-flags: this CPU runs no FMA/AVX2 code, so the build with '$flags' cannot run here"
  [ "${CI:-}" = true ] && exit 1
  exit 0
fi
want=$("$normal" "$count")
failures=0
for compiler in g++ clang++; do
  tree=$build/fpflags-$compiler
  echo "== $compiler $flags"
  cmake -S . -B "$tree" -DCMAKE_CXX_COMPILER="$compiler" -DNUMTBX_FP_CHECK_FLAGS="$flags" > "$tree.log" 2>&1 &&
    cmake --build "$tree" -j "$jobs" --target toolbox cases_test crmath_bits >> "$tree.log" 2>&1 ||
    { cat "$tree.log"; exit 1; }
  # The flags must reach the plug-ins and the libraries after ours, or the
  # check proves nothing.
  for target in special/CMakeFiles/lanczoslog.dir tests/fpflags/CMakeFiles/crmath_bits.dir \
      crmath/CMakeFiles/crmath.dir probability/CMakeFiles/probability.dir; do
    grep -q -e "-ffp-contract=off.* $flags" "$tree/$target/flags.make" ||
      { echo "check-fp-flags: '$flags' is not on $target after ours"; exit 1; }
  done
  if ! "$tree/tests/cases_test" --gtest_filter='CaseTable.EveryCasePassesOnTheStandInHost' > "$tree.cases.log" 2>&1; then
    grep -v '^\[' "$tree.cases.log" | head -40
    failures=$((failures + 1))
  fi
  grep 'cases passed' "$tree.cases.log" || true
  got=$("$tree/tests/fpflags/crmath_bits" "$count")
  if [ "$got" = "$want" ]; then
    echo "$got"
  else
    echo "crmath with '$flags' differs from the normal build:"
    printf 'normal build:\n%s\n%s:\n%s\n' "$want" "$compiler" "$got"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "check-fp-flags: the same bits as the normal build with GCC and Clang"
[ "$failures" = 0 ]
