#!/bin/sh
# A toolbox folder holds what a user installs and nothing else: the files
# the build records for it (plug-ins, help files, the class folder, the
# message library) and the folders they lie in.
#
# usage: folder_contents.sh TOOLBOX_DIR FILE...   (FILE relative to TOOLBOX_DIR)
dir=$1
shift
listed=$(mktemp)
found=$(mktemp)
trap 'rm -f "$listed" "$found"' EXIT
for file in "$@"; do
  echo "$file"
  parent=$(dirname "$file")
  while [ "$parent" != . ]; do
    echo "$parent/"
    parent=$(dirname "$parent")
  done
done | sort -u > "$listed"
(cd "$dir" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o -printf '%P\n') | sort > "$found"
extra=$(comm -13 "$listed" "$found")
missing=$(comm -23 "$listed" "$found")
[ -n "$extra" ] && printf '%s holds what does not ship:\n%s\n' "$dir" "$extra"
[ -n "$missing" ] && printf '%s lacks:\n%s\n' "$dir" "$missing"
echo "toolbox folder $dir: $(wc -l < "$found") entries, $(printf '%s' "$extra" | grep -c .) not shipped, $(printf '%s' "$missing" | grep -c .) missing"
[ -z "$extra" ] && [ -z "$missing" ]
