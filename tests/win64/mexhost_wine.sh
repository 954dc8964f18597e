#!/bin/sh
# mexhost.exe under wine: a script with readmatrix gives the same JSON as the
# Linux mexhost, a script file carries a call past the 32 K command line,
# arguments arrive as UTF-8, --isolate reports a crash as the call's error, and
# plug-ins load from a folder whose name is not ASCII.
#
# usage: mexhost_wine.sh WINE MEXHOST_EXE LINUX_MEXHOST WIN_FIXTURE_DIR DATA_CSV
set -u
WINE=$1 EXE=$2 LINUX=$3 FIXTURES=$4 DATA=$5
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
failed=0 passed=0
check() {  # NAME, then a shell condition
    name=$1; shift
    if eval "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

cp "$DATA" "$DIR/data.csv"
cat >"$DIR/analysis.m" <<'END'
d = readmatrix('data.csv');
x = d(:, 3); y = d(:, 4); df = numel(x) - 2;
r = pairstat(x, y, df)
p = tailt(r(3), df)
[t, z] = rsignif(r(1), df, 1e-20)
x(end-2:end)'
END
(cd "$DIR" && "$LINUX" --json -f analysis.m >linux.json 2>&1)
(cd "$DIR" && "$WINE" "$EXE" --json -f analysis.m >wine.json 2>&1)
check "the script gives the same documents" 'cmp -s "$DIR/linux.json" "$DIR/wine.json" && [ -s "$DIR/wine.json" ]'
[ "$failed" = 0 ] || { echo "linux:"; cat "$DIR/linux.json"; echo "wine:"; cat "$DIR/wine.json"; }

awk 'BEGIN { printf "x = ["; for (i = 0; i < 20000; i++) printf "1 "; print "]; numel(x)" }' >"$DIR/long.m"
out=$("$WINE" "$EXE" -f "$DIR/long.m" 2>&1)
check "a 40000-character call from a script file" 'printf "%s" "$out" | grep -q "20000"'

out=$("$WINE" "$EXE" "x = 'é'; double(x)" 2>&1)
check "an argument arrives as UTF-8" 'printf "%s" "$out" | grep -q " 233$"'

out=$("$WINE" "$EXE" --isolate --path "$FIXTURES" 'crasher(1)' 'x = crasher(0)' 2>"$DIR/err"); status=$?
check "a crash is the call's error" 'grep -q "crasher crashed: exception 0xC0000005" "$DIR/err" && grep -q "mexhost:crashed" "$DIR/err"'
check "the call after a crash runs" '[ "$status" = 1 ] && printf "%s" "$out" | grep -q "^x ="'
[ "$failed" = 0 ] || cat "$DIR/err"

# A plug-in in a folder whose name is not ASCII, in this process and in an
# isolated one: the loader hands Windows the name as UTF-16.
mkdir "$DIR/dossier-é"
cp "$FIXTURES/crasher.mexw64" "$DIR/dossier-é/"
out=$("$WINE" "$EXE" --path "$DIR/dossier-é" 'x = crasher(0)' 2>&1)
check "a plug-in found in a non-ASCII folder" 'printf "%s" "$out" | grep -q "^ *1$"'
out2=$("$WINE" "$EXE" --isolate --path "$DIR/dossier-é" 'x = crasher(0)' 2>&1)
check "the same folder through --isolate" 'printf "%s" "$out2" | grep -q "^ *1$"'
[ "$failed" = 0 ] || printf '%s\n%s\n' "$out" "$out2"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
