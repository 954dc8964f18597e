#!/bin/sh
# mexhost on large data: readmatrix's speed on a million-row CSV against
# copying the file, rows that widen against rows that narrow, the time the
# plug-in calls take past the read, and the
# memory that showing a 128 MB row takes against the row kept quiet.
#
# usage: mexhost_script.sh MEXHOST
set -eu
MEXHOST=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
cd "$DIR"
awk 'BEGIN { srand(1); print "x,y"
             for (i = 0; i < 1000000; i++) { x = rand() * 100 - 50; printf "%.17g,%.17g\n", x, 0.25 * x + rand() * 40 } }' >big.csv
cat >read.m <<'END'
d = readmatrix('big.csv');
END
cat >calls.m <<'END'
d = readmatrix('big.csv');
x = d(:, 1); y = d(:, 2); df = numel(x) - 2;
r = pairstat(x, y, df);
q = tprob(r(3), df);
END
now() { date +%s.%N; }
best() {  # the least of three runs of "$@", in seconds
    b=
    for k in 1 2 3; do
        s=$(now); "$@" >/dev/null; e=$(now)
        b=$(awk -v s="$s" -v e="$e" -v b="$b" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
    done
    echo "$b"
}
size=$(wc -c <big.csv)
copy=$(best cat big.csv)
read=$(best "$MEXHOST" -f read.m)
calls=$(best "$MEXHOST" -f calls.m)
awk -v n="$size" -v c="$copy" -v r="$read" -v a="$calls" 'BEGIN {
    printf "mexhost readmatrix, 10^6 rows x 2 (%.1f MB): %.3f s, %.0f MB/s; cat: %.0f MB/s; ratio %.1f\n", n / 1e6, r, n / 1e6 / r, n / 1e6 / c, r / c
    printf "mexhost subscripts + pairstat + tprob past the read: %.3f s\n", a - r
}'
# Rows that keep getting wider (row k holds k fields) against the same rows
# narrowing: a reader that widens what it has read for each wider row is
# cubic in the first and linear in the second.
awk 'BEGIN { for (k = 1; k <= 1400; k++) { s = "1"; for (j = 1; j < k; j++) s = s ",1"; print s } }' >widening.csv
awk 'BEGIN { for (k = 1400; k >= 1; k--) { s = "1"; for (j = 1; j < k; j++) s = s ",1"; print s } }' >narrowing.csv
widening=$(best "$MEXHOST" "x = readmatrix('widening.csv');")
narrowing=$(best "$MEXHOST" "x = readmatrix('narrowing.csv');")
awk -v w="$widening" -v n="$narrowing" 'BEGIN {
    printf "mexhost readmatrix, 1400 rows widening 1 to 1400 fields: %.3f s, narrowing: %.3f s; ratio %.2f\n", w, n, w / n
}'
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
    quiet=$(rss "$MEXHOST" 'x = ones(1, 16777216);')
    shown=$(rss "$MEXHOST" 'x = ones(1, 16777216)')
    json=$(rss "$MEXHOST" --json 'x = ones(1, 16777216)')
    awk -v q="$quiet" -v s="$shown" -v j="$json" 'BEGIN {
        printf "mexhost showing a 128 MB row: peak %.0f MB shown, %.0f MB as JSON, %.0f MB quiet; extra %.2fx and %.2fx the row\n", s / 1024, j / 1024, q / 1024, (s - q) / 131072, (j - q) / 131072
    }'
fi
