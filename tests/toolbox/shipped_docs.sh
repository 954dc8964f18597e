#!/bin/sh
# What the help texts point to ships: every doc/... file a help file under
# HELP_DIR names lies below ROOT, and so does every image the shipped
# Markdown files show.
#
# usage: shipped_docs.sh WHAT ROOT HELP_DIR...   (WHAT names ROOT in the summary line)
what=$1 root=$2
shift 2
failures=0
named=$(find "$@" -name '*.m' -exec grep -h -o -E 'docs?/[A-Za-z0-9_./-]*[A-Za-z0-9_]' {} + | sort -u)
[ -n "$named" ] || { echo "FAIL: no help file names the accuracy report"; failures=1; }
for file in $named; do
  [ -e "$root/$file" ] || { echo "FAIL: the help names $file, which $root does not hold"; failures=$((failures + 1)); }
done
for md in $(find "$root/doc" -name '*.md' 2>/dev/null); do
  for image in $(grep -o -E '!\[[^]]*\]\([^)]*\)' "$md" | sed 's/.*(\(.*\))/\1/'); do
    [ -f "$(dirname "$md")/$image" ] || { echo "FAIL: $md shows $image, which is not there"; failures=$((failures + 1)); }
  done
done
echo "shipped docs of the $what, checks: $(echo "$named" | grep -c .) named by the help, $failures failure(s)"
[ "$failures" = 0 ]
