#!/bin/sh
# A short correlation analysis of public time series, every number computed
# by the toolbox's plug-ins through mexhost.
#
# usage: demo.sh MEXHOST
set -eu
MEXHOST=$1
DATA=$(dirname "$0")/data/us_macro_quarterly.csv
SERIES=$(dirname "$0")/data/us_macro_series.csv

# The data are read by the script itself, with readmatrix; each shown
# statement gives one JSON document, and texts() takes the "text" values
# (17 significant digits) of one of them, one output per line.
analysis=$("$MEXHOST" --json - <<END
d = readmatrix('$DATA');
unemp = d(:, 3); infl = d(:, 4);
n = numel(unemp), df = n - 2;
first = d(1, 1:2), last = d(end, 1:2)
r = pairstat(unemp, infl, df)
p = tailt(r(3), df)
[t, z] = rsignif(r(1), df, 1e-20)
q = tprob(r(3), df)
[R, Z, T, P] = pairstats([unemp infl], df)
END
)
texts() { printf '%s\n' "$analysis" | sed -n "$1p" | grep -o '"text": \[[^]]*\]' | sed 's/"text": \[//; s/\]$//; s/[",]//g'; }
n=$(texts 1)
df=$((n - 2))
first=$(texts 2 | awk '{print $1 "Q" $2}')
last=$(texts 3 | awk '{print $1 "Q" $2}')

# The "text" values of each output of one call, one output per line.
outputs() {
    "$MEXHOST" --json "$1" | grep -o '"text": \[[^]]*\]' | sed 's/"text": \[//; s/\]$//; s/[",]//g'
}
nth() { printf '%s\n' "$1" | awk -v k="$2" '{print $k}'; }
show() { awk -v v="$2" -v label="$1" -v note="$3" 'BEGIN {printf "  %-34s %14.6g   %s\n", label, v, note}'; }

row=$(texts 4)
r=$(nth "$row" 1) z=$(nth "$row" 2) t=$(nth "$row" 3)

echo "Unemployment and inflation, United States, quarterly $first-$last ($n quarters)"
echo "  (BLS unemployment rate and CPI inflation, public domain; examples/data)"
echo
echo "pairstat: the series against each other"
show "Pearson's r" "$r" "how closely the two move together (-1..1)"
show "Fisher's z = artanh r" "$z" "r on a scale where its error is near normal"
show "Student's t, df = $df" "$t" "r against its own noise"

tail_p=$(texts 5)
echo
echo "tailt: how surprising t is if the series were unrelated"
show "Pr(T > t)" "$tail_p" "one-sided tail, closed approximation"

sig=$(texts 6)
echo
echo "rsignif: the same r given directly"
show "Student's t" "$(printf '%s\n' "$sig" | sed -n 1p)" "as from pairstat"
show "Fisher's z" "$(printf '%s\n' "$sig" | sed -n 2p)" "as from pairstat"

# The exact tails from the toolbox: tprob for Pr(T > t), and the two-sided
# Pr(|T| > |t|) as pairstats' P (2 tprob(|t|, df)) of the pair.
exact_p=$(texts 7)
p=$(nth "$(texts 8 | sed -n 4p)" 3)
echo
echo "tprob: the exact Student-t probability"
show "Pr(T > t)" "$exact_p" "one-sided tail, exact (tailt above approximates it)"
show "Pr(|T| > |t|)" "$p" "two-sided, the P output of pairstats"

awk -v r="$r" -v p="$p" 'BEGIN {
    printf "\n  Reading: r = %.3f, and a correlation this far from 0 arises by chance with probability %.2f;\n", r, p
    if (p < 0.05) print "  the two series are related at the 5% level."
    else print "  over these years the two series show no linear relation at the 5% level."
}'

# Every pair of six series at once: one call of pairstats, each entry the
# bits that pairstat gives for its pair.
names="gdp cons inv unemp infl tbill"
quarters=$("$MEXHOST" --json "d = readmatrix('$SERIES');" "[n, k] = size(d)" | grep -o '"text": \["[0-9]*"' | head -n 1 | grep -o '[0-9][0-9]*')
matrices=$("$MEXHOST" --json "d = readmatrix('$SERIES');" "[R, Z, T] = pairstats(d(:, 3:8), $((quarters - 2)))")
# Output k (1: R, 3: T) of the call, its six columns as rows of six values.
matrix() {
    printf '%s\n' "$matrices" | grep -o '"text": \[[^]]*\]' | sed -n "$1p" | sed 's/"text": \[//; s/\]$//; s/[",]//g' |
        awk -v names="$names" -v fmt="$2" '{
            split(names, name, " ")
            printf "  %-6s", ""; for (j = 1; j <= 6; j++) printf "%8s", name[j]; printf "\n"
            for (i = 1; i <= 6; i++) {
                printf "  %-6s", name[i]
                # The diagonal of T is a series against itself: r near 1, t huge.
                for (j = 1; j <= 6; j++) if (fmt == "diag" && i == j) printf "%8s", "-"; else printf (fmt == "diag" ? "%8.2f" : fmt), $((j - 1) * 6 + i)
                printf "\n"
            }
        }'
}
echo
echo "pairstats: six quarterly series at once ($quarters quarters, growth of real GDP, consumption,"
echo "  investment; unemployment, inflation, treasury-bill rate; examples/data/us_macro_series.csv)"
echo "  Pearson's r of every pair:"
matrix 1 "%8.3f"
echo "  Student's t of every r (df = $((quarters - 2)); |t| above about 1.97 is significant at 5%):"
matrix 3 diag

echo
echo "bitrevOrder: bit-reversal orderings that the point-set class uses"
for b in 5 8 10; do
    perm=$(outputs "bitrevOrder($b)" | awk '{for (i = 1; i <= NF; i++) printf "%s%s", (i > 1 ? " " : ""), $i}')
    printf '  base %-3s %s\n' "$b" "$perm"
done
