#!/bin/sh
# The README's opening says what ships: its first table has one row per
# plug-in and per class of the toolbox, no more, and its first line counts
# both as the build records them ("Seven ... plug-ins ... one ... class").
#
# usage: readme_table.sh README PLUGINS CLASSES   (names separated by ';')
readme=$1 plugins=$2 classes=$3
want=$(printf '%s;%s' "$plugins" "$classes" | tr ';' '\n' | grep . | sort -u)
# The first column of the first table, names in backquotes.
rows=$(awk '/^\|/ { table = 1; if (++n > 2) print; next } table { exit }' "$readme" |
  sed -n 's/^| `\([^`]*\)` |.*/\1/p' | sort)
failures=0
if [ "$rows" != "$want" ]; then
  echo "FAIL: the README's table lists"; echo "$rows" | sed 's/^/  /'
  echo "but the toolbox holds"; echo "$want" | sed 's/^/  /'
  failures=1
fi
number() {
  n=$1
  set -- zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen \
    sixteen seventeen eighteen nineteen twenty
  shift "$n"
  echo "$1"
}
plugin_count=$(printf '%s' "$plugins" | tr ';' '\n' | grep -c .)
class_count=$(printf '%s' "$classes" | tr ';' '\n' | grep -c .)
first=$(grep -m 1 -i 'plug-ins' "$readme")
for counted in "$plugin_count plug-in" "$class_count class"; do
  set -- $counted
  if ! printf '%s\n' "$first" | grep -qi "\b$(number "$1")\b[^.:]*$2"; then
    echo "FAIL: the README's first line does not count $1 $2(s): $first"
    failures=1
  fi
done
echo "README checks: $plugin_count plug-ins and $class_count class(es), $failures failure(s)"
[ "$failures" = 0 ]
