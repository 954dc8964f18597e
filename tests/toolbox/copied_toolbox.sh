#!/usr/bin/env bash
# A toolbox folder copied to a fresh place must work there on its own: the
# whole case table runs on the copy, with no library path into the build.
# The copy's own message library is what bitrevOrder loads: without it the
# plug-in no longer loads.
#
# usage: copied_toolbox.sh linux TOOLBOX_DIR CASES_DIR CASE_RUNNER MEXHOST
#        copied_toolbox.sh win64 TOOLBOX_DIR CASES_DIR CASE_RUNNER MEXHOST_EXE WINE
#        copied_toolbox.sh octave TOOLBOX_DIR CASES_DIR OCTAVE_TESTS_DIR OCTAVE_CLI
set -u
kind=$1 toolbox=$2 cases=$3
shift 3
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
copy=$place/numtbx
cp -R "$toolbox" "$copy"
unset LD_LIBRARY_PATH WINEPATH
failures=0

case "$kind" in
  linux|win64)
    runner=$1 mexhost=$2 wine=${3:--}
    "$runner" "$wine" "$mexhost" "$copy" "$cases" || failures=$((failures + 1))
    lib=libnumtbx_msg.so; [ "$kind" = win64 ] && lib=libnumtbx_msg.dll
    rm "$copy/@lowdiscset/private/$lib"
    if [ "$kind" = win64 ]; then
      out=$("$wine" "$mexhost" --path "Z:$copy" 'bitrevOrder(5)' 2>&1)
    else
      out=$("$mexhost" --path "$copy" 'bitrevOrder(5)' 2>&1)
    fi
    if [[ "$out" != *"cannot load"* ]]; then
      echo "FAIL: bitrevOrder loaded without the copy's $lib: $out"
      failures=$((failures + 1))
    fi
    ;;
  octave)
    octave_tests=$1 octave=$2
    "$octave" --no-gui --norc --no-history --quiet \
      --eval "addpath('$octave_tests'); exit(run_octave_tests('$copy', '$cases'))" || failures=$((failures + 1))
    ;;
esac
echo "copied $kind toolbox: $failures failure(s)"
[ "$failures" = 0 ]
