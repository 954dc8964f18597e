#!/usr/bin/env bash
# The release archive as a user gets it: written by `make dist`, unpacked in
# a fresh folder, the case table on each of its three toolbox folders there
# (copied_toolbox.sh --here), and the files that ship beside them.
#
# usage: release_tarball.sh BUILD_DIR TARBALL CASES_DIR CASE_RUNNER MEXHOST MEXHOST_EXE WINE OCTAVE_TESTS_DIR OCTAVE_CLI
set -u
build=$1 tarball=$2 cases=$3 runner=$4 mexhost=$5 mexhost_exe=$6 wine=$7 octave_tests=$8 octave=$9
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target dist > /dev/null || exit 1
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
tar xzf "$tarball" -C "$place" || exit 1
root=$place/$(basename "$tarball" .tar.gz)
failures=0
for file in README.md LICENSE doc/accuracy.md toolbox toolbox-win64 toolbox-octave; do
  [ -e "$root/$file" ] || { echo "FAIL: the archive lacks $file"; failures=$((failures + 1)); }
done
sh "$here/shipped_docs.sh" "release archive" "$root" "$root/toolbox" "$root/toolbox-win64" "$root/toolbox-octave" ||
  failures=$((failures + 1))
what="release archive"
bash "$here/copied_toolbox.sh" --here "$what" linux "$root/toolbox" "$cases" "$runner" "$mexhost" ||
  failures=$((failures + 1))
bash "$here/copied_toolbox.sh" --here "$what" win64 "$root/toolbox-win64" "$cases" "$runner" "$mexhost_exe" "$wine" ||
  failures=$((failures + 1))
bash "$here/copied_toolbox.sh" --here "$what" octave "$root/toolbox-octave" "$cases" "$octave_tests" "$octave" ||
  failures=$((failures + 1))
echo "release archive $(basename "$tarball"): $failures failure(s)"
[ "$failures" = 0 ]
