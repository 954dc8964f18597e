#!/bin/sh
# The README's first analysis, in Octave as it says: from the top folder of
# the source tree, its readmatrix line replaced by the dlmread of its comment.
# What it prints must be the lines the README shows after "prints".
#
# usage: readme_analysis.sh OCTAVE_CLI TOOLBOX_DIR README
set -u
octave=$1 toolbox=$2 readme=$3
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
# The indented block from its "file = " line to the blank line after it.
awk '/^    file = /{on=1} on && /^$/{exit} on' "$readme" | sed 's/^    //' > "$place/analysis.m"
octave_line=$(sed -n 's/^d = readmatrix(.*% Octave: \(d = dlmread(.*\)$/\1/p' "$place/analysis.m")
if [ -z "$octave_line" ]; then
  echo "FAIL: no analysis with a readmatrix line and its Octave form in the README"
  exit 1
fi
sed -i "s/^d = readmatrix(.*/$octave_line/" "$place/analysis.m"
# The shown output: the indented lines after "prints", up to the next text.
awk '/^prints/{on=1; next} on && /^[^ ]/{exit} on' "$readme" | sed '/^$/d; s/^    //' > "$place/shown.txt"
(cd "$(dirname "$readme")" && "$octave" --no-gui --norc --no-history --quiet \
  --eval "addpath('$toolbox'); source('$place/analysis.m')") > "$place/printed.txt" 2>&1
status=$?
if [ "$status" != 0 ] || ! diff "$place/shown.txt" "$place/printed.txt"; then
  echo "FAIL: the README's analysis (status $status) does not print what the README shows"
  cat "$place/printed.txt"
  exit 1
fi
echo "the README's analysis prints its $(wc -l < "$place/shown.txt") lines"
