#!/usr/bin/env bash
# A toolbox folder copied to a fresh place must work there on its own: the
# whole case table runs on the copy, with no library path into the build.
# The copy's own message library is what bitrevOrder loads: without it the
# plug-in no longer loads.
#
# usage: copied_toolbox.sh [--here WHAT] linux TOOLBOX_DIR CASES_DIR CASE_RUNNER MEXHOST
#        copied_toolbox.sh [--here WHAT] win64 TOOLBOX_DIR CASES_DIR CASE_RUNNER MEXHOST_EXE WINE
#        copied_toolbox.sh [--here WHAT] octave TOOLBOX_DIR CASES_DIR OCTAVE_TESTS_DIR OCTAVE_CLI
# --here runs on TOOLBOX_DIR itself, already in a fresh place (an unpacked
# release), which WHAT names in the summary lines.
set -u
what="copied $(basename "$2")"
copy=
if [ "$1" = --here ]; then
  what=$2 copy=$4
  shift 2
fi
kind=$1 toolbox=$2 cases=$3
shift 3
if [ -z "$copy" ]; then
  place=$(mktemp -d)
  trap 'rm -rf "$place"' EXIT
  copy=$place/numtbx
  cp -R "$toolbox" "$copy"
fi
unset LD_LIBRARY_PATH WINEPATH
failures=0

case "$kind" in
  linux|win64)
    runner=$1 mexhost=$2 wine=${3:--}
    "$runner" "$wine" "$mexhost" "$copy" "$cases" "$what" || failures=$((failures + 1))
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
      --eval "addpath('$octave_tests'); exit(run_octave_tests('$copy', '$cases', '$what'))" || failures=$((failures + 1))
    ;;
esac
echo "$what ($kind): $failures failure(s)"
[ "$failures" = 0 ]
