#!/usr/bin/env bash
# A toolbox folder installed over one that an earlier build left
# (cmake/InstallFolder.cmake, as the targets toolbox and octave_toolbox run
# it), in a fresh prefix: it then holds the files of the build's own folder,
# a file and a class folder that do not ship are gone, and a file already
# up to date is not written again.
#
# usage: install_folder.sh BUILD_DIR SOURCE_DIR COMPONENT BUILT_FOLDER
# (BUILT_FOLDER: the folder the build installs COMPONENT into; the Windows
# build's lies in the main build's folder)
set -u
build=$1 source=$2 component=$3 built=$4
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
folder=$place/$(basename "$built")
install() {
  cmake -DBUILD="$build" -DCOMPONENT="$component" -DPREFIX="$place" -DFOLDER="$folder" \
    -P "$source/cmake/InstallFolder.cmake" > "$place/log" 2>&1 ||
    { cat "$place/log"; echo "FAIL: the install of $component failed"; exit 1; }
}
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

install
mkdir -p "$folder/@old/private"
touch "$folder/@old/private/gone.mexa64" "$folder/gone.m"
before=$(stat -c '%i %Y' "$folder/Contents.m")
install
[ ! -e "$folder/gone.m" ] || fail "a file that does not ship stayed"
[ ! -e "$folder/@old" ] || fail "a folder that holds nothing that ships stayed"
[ "$(stat -c '%i %Y' "$folder/Contents.m")" = "$before" ] || fail "an up-to-date file was written again"
if ! diff <(cd "$built" && find . | sort) <(cd "$folder" && find . | sort); then
  fail "the install differs from $built"
fi
echo "install of $component over an earlier folder: $(cd "$folder" && find . -type f | wc -l) files, $failures failure(s)"
[ "$failures" = 0 ]
