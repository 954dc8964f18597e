#!/bin/sh
# mexhost.exe under wine: a script with readmatrix gives the same JSON as the
# Linux mexhost, so do writematrix and readmatrix's options, a fresh prefix
# made as the README says runs quietly, a script file carries a call past the 32 K command line,
# arguments arrive as UTF-8, --isolate reports a crash as the call's error,
# plug-ins load from a folder whose name is not ASCII, and each misuse of the
# host is reported as on Linux.
#
# usage: mexhost_wine.sh WINE MEXHOST_EXE LINUX_MEXHOST WIN_FIXTURE_DIR DATA_CSV LINUX_FIXTURE_DIR
set -u
WINE=$1 EXE=$2 LINUX=$3 FIXTURES=$4 DATA=$5 LINUX_FIXTURES=$6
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

# writematrix and readmatrix's options: the same file and the same bits as
# on Linux; a quote that never closes is refused as there.
printf '1,5;2,25\n' >"$DIR/eu.csv"
printf 'name,"unit\n1,2\n' >"$DIR/unit.csv"
cat >"$DIR/files.m" <<'END'
A = [0.1 -0 NaN; Inf -Inf 5e-324; 1e300 pi 123456789012345680];
writematrix(A, 'out.csv');
B = readmatrix('out.csv')
readmatrix('eu.csv', 'Delimiter', ';', 'DecimalSeparator', ',')
readmatrix('unit.csv')
END
(cd "$DIR" && "$LINUX" --json --keep-going -f files.m >files_linux.json 2>&1; mv out.csv out_linux.csv)
(cd "$DIR" && "$WINE" "$EXE" --json --keep-going -f files.m >files_wine.json 2>&1)
check "writematrix and readmatrix give the same documents and file" \
  'cmp -s "$DIR/files_linux.json" "$DIR/files_wine.json" && cmp -s "$DIR/out_linux.csv" "$DIR/out.csv" &&
   grep -q "unclosedQuote" "$DIR/files_wine.json"'
[ "$failed" = 0 ] || { echo "linux:"; cat "$DIR/files_linux.json"; echo "wine:"; cat "$DIR/files_wine.json"; }

# A prefix of its own, made as the README says (wineboot first, its output
# discarded): the first run in it prints only what mexhost.exe prints.
if WINEPREFIX="$DIR/prefix" "$WINE" wineboot --init >/dev/null 2>&1; then
  out=$(WINEPREFIX="$DIR/prefix" "$WINE" "$EXE" 'x = 1' 2>"$DIR/fresh.err")
  check "the first run in a fresh prefix prints nothing of wine's" \
    '[ ! -s "$DIR/fresh.err" ] && [ "$out" = "$(printf "x =\n\n     1")" ]'
  [ "$failed" = 0 ] || cat "$DIR/fresh.err"
  server=$(dirname "$WINE")/wineserver
  [ -x "$server" ] || server=$(command -v wineserver || true)
  [ -z "$server" ] || WINEPREFIX="$DIR/prefix" "$server" -k 2>/dev/null || true
else
  check "wineboot makes a fresh prefix" false
fi

awk 'BEGIN { printf "x = ["; for (i = 0; i < 20000; i++) printf "1 "; print "]; numel(x)" }' >"$DIR/long.m"
out=$("$WINE" "$EXE" -f "$DIR/long.m" 2>&1)
check "a 40000-character call from a script file" 'printf "%s" "$out" | grep -q "20000"'

out=$("$WINE" "$EXE" "x = 'é'; double(x)" 2>&1)
check "an argument arrives as UTF-8" 'printf "%s" "$out" | grep -q " 233$"'

# Decimal exponents of 2^31 and more keep their sign (a 32-bit long would
# wrap them), in literals and in both data-file readers.
printf '1e-4000000000,1e4000000000,1e2147483648\n' >"$DIR/exponents.csv"
printf '1e-4000000000 1e4000000000 1e2147483648\n' >"$DIR/exponents.txt"
out=$(cd "$DIR" && "$WINE" "$EXE" --format hex '[1e-4000000000, 1e4000000000, 1e2147483648]' \
  "readmatrix('exponents.csv')" "load('exponents.txt')" 2>&1)
check "huge exponents underflow and overflow as on Linux" \
  '[ "$(printf "%s" "$out" | grep -cx " *0000000000000000 *7ff0000000000000 *7ff0000000000000")" = 3 ]'
[ "$failed" = 0 ] || printf '%s\n' "$out"

out=$("$WINE" "$EXE" --serve-call 5 'x = 1' </dev/null 2>&1); status=$?
check "the isolated child's interface is not an option" \
  '[ "$status" = 2 ] && printf "%s" "$out" | grep -q "unknown option .--serve-call."'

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

# One misuse a line: the call, then the identifier it must end with ("-" for
# a call that returns). The second returnKeptOutput hands back the output
# that the first one's caller, k, still holds.
cat >"$DIR/misuses" <<'END'
misbehave('writePastSlots')	mexhost:outputSlots
[a, b] = misbehave('leaveSlotEmpty')	mexhost:unassignedOutputs
misbehave('changeInput', 7)	mexhost:inputChanged
misbehave('changeInputThenFail', 7)	mexhost:inputChanged
misbehave('dropArrays')	-
misbehave('storeInputInCell')	mexhost:foreignCell
misbehave('oneArrayInTwoCells')	mexhost:sharedOutput
misbehave('returnInput')	-
misbehave('throwException')	mexhost:escapedException
misbehave('readPastCell')	mexhost:cellIndex
misbehave('failAfterOutput')	misbehave:late
misbehave('storeIntoInputCell', {1})	mexhost:foreignCell
misbehave('destroyInput')	mexhost:destroyForeign
misbehave('useAfterDestroy')	mexhost:deadArray
misbehave('askAboutNull')	mexhost:nullArray
k = misbehave('returnKeptOutput')	-
misbehave('returnKeptOutput')	mexhost:foreignOutput
END
set --
while IFS='	' read -r call id; do set -- "$@" "$call"; done <"$DIR/misuses"
"$LINUX" --json --path "$LINUX_FIXTURES" "$@" >"$DIR/misuse_linux.json" 2>/dev/null
"$WINE" "$EXE" --json --path "$FIXTURES" "$@" >"$DIR/misuse_wine.json" 2>"$DIR/misuse_wine.err"
check "each misuse gives the same document as on Linux" \
  'cmp -s "$DIR/misuse_linux.json" "$DIR/misuse_wine.json" && [ -s "$DIR/misuse_wine.json" ]'
line=0
while IFS='	' read -r call id; do
  line=$((line + 1))
  doc=$(sed -n "${line}p" "$DIR/misuse_wine.json")
  if [ "$id" = - ]; then
    check "$call returns" 'printf "%s" "$doc" | grep -q "\"error\": null"'
  else
    check "$call ends with $id" 'printf "%s" "$doc" | grep -qF "\"identifier\": \"$id\"}" &&
      grep -qxF "(identifier: $id)" "$DIR/misuse_wine.err"'
  fi
done <"$DIR/misuses"
[ "$failed" = 0 ] || { echo "linux:"; cat "$DIR/misuse_linux.json"; echo "wine:"; cat "$DIR/misuse_wine.json"; }

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
