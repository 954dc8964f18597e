#!/usr/bin/env python3
"""The private plug-ins of @lowdiscset against the point set written
independently from its definition: for each index i, the sum of
pi_m(a_m) / b^(m+1) over the base-b digits a_m of i as an exact fraction,
converted once to a double (Python's float of a Fraction rounds correctly);
the bit-reversal permutation from the reversed binary strings; the scrambled
permutations from SplitMix64 and Fisher-Yates as the class's help states them,
at the positions m with b^(m+1) <= 2^53.

    points_reference.py MEXHOST...
    points_reference.py --octave OCTAVE_CLI TOOLBOX

MEXHOST... is the command that runs mexhost (under wine: WINE MEXHOST.EXE
--path TOOLBOX). Runs radicalInverse and scrambleOrder through mexhost --json and compares
every value bit for bit; with --octave, the class's points in Octave from the
toolbox folder TOOLBOX."""
import json
import struct
import subprocess
import sys
from fractions import Fraction

MASK = (1 << 64) - 1
LIMIT = 1 << 53
MAX_BASE = 3 << 19


def splitmix64(state):
    """The generator of the help: yields outputs from the given state."""
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def h(x):
    return next(splitmix64(x))


class Shuffle:
    """The permutation at one position, as the class's help states it: for
    b <= 4096 Fisher-Yates from the front, a[i] swapped with a[i + r], r the
    top bits of the next output drawn again until r < b - i; above 4096 six
    Feistel rounds on 2h-bit numbers with the stream's first six outputs as
    keys, applied until the value falls below b."""

    def __init__(self, seed, j, m, b):
        stream = splitmix64(h(h(h(seed) + j) + m))
        self.b = b
        if b <= 4096:
            a = list(range(b))
            for i in range(b - 1):
                r = b - i
                w = (r - 1).bit_length()
                while True:
                    v = next(stream) >> (64 - w)
                    if v < r:
                        break
                a[i], a[i + v] = a[i + v], a[i]
            self.table = a
        else:
            self.table = None
            self.half = ((b - 1).bit_length() + 1) // 2
            self.keys = [next(stream) for _ in range(6)]

    def __getitem__(self, a):
        if self.table is not None:
            return self.table[a]
        half, x = self.half, a
        while True:
            left, right = x >> half, x & ((1 << half) - 1)
            for key in self.keys:
                left, right = right, left ^ (h(key ^ right) >> (64 - half))
            x = (left << half) | right
            if x < self.b:
                return x


def scrambled_permutation(seed, j, m, b):
    s = Shuffle(seed, j, m, b)
    return [s[a] for a in range(b)]


def bit_reversal(b):
    k = (b - 1).bit_length()
    if k == 0:
        return [0]
    perm = [int(format(j, f"0{k}b")[::-1], 2) for j in range(1 << k)]
    return [r for r in perm if r < b]


def resolved(b):
    """The positions a scrambled set permutes: the largest J with b^J <= 2^53."""
    j = 0
    while b ** (j + 1) <= LIMIT:
        j += 1
    return j


def digit_count_edges():
    """Bases on both sides of each change of resolved(b): for J = 3 ... 53 the
    largest b with b^J <= 2^53 and the next one, and the nearest primes on
    either side (the bases of the class); up to the largest base a plug-in
    takes, 3 * 2^19 (J = 2 from 208064 on)."""
    def is_prime(n):
        return n >= 2 and all(n % c for c in range(2, int(n ** 0.5) + 1))
    bases = {MAX_BASE}
    for j in range(3, 54):
        b = int(round(2 ** (53 / j)))
        while (b + 1) ** j <= LIMIT:
            b += 1
        while b ** j > LIMIT:
            b -= 1
        below, above = b, b + 1
        while not is_prime(below):
            below -= 1
        while not is_prime(above):
            above += 1
        bases |= {n for n in (below, b, b + 1, above) if 2 <= n <= MAX_BASE}
    return sorted(bases)


def point(i, b, perms):
    """perms(m) -> the permutation at position m; None for the plain set."""
    x = Fraction(0)
    m = 0
    positions = resolved(b) if perms and perms.scrambled else 0
    while i > 0 or m < positions:
        a = i % b
        i //= b
        x += Fraction(perms(m)[a] if perms else a, b ** (m + 1))
        m += 1
    return float(x)


class Bitrev:
    scrambled = False

    def __init__(self, b):
        self.p = bit_reversal(b)

    def __call__(self, m):
        return self.p


class Scrambled:
    scrambled = True

    def __init__(self, seed, j, b):
        self.seed, self.j, self.b, self.cache = seed, j, b, {}

    def __call__(self, m):
        if m >= resolved(self.b):
            return range(self.b)  # the digits above the resolved positions are kept
        if m not in self.cache:
            self.cache[m] = Shuffle(self.seed, self.j, m, self.b)
        return self.cache[m]


def hexbits(x):
    return struct.pack(">d", x).hex()


def mexhost_json(mexhost, calls):
    """The first output of each call, all in one run of mexhost."""
    out = subprocess.run(mexhost + ["--json"] + calls, capture_output=True, text=True)
    docs = [json.loads(line) for line in out.stdout.splitlines() if line.startswith("{")]
    if len(docs) != len(calls) or any(doc["error"] for doc in docs):
        raise RuntimeError(f"mexhost: {out.stdout[:2000]} {out.stderr[:2000]}")
    return [doc["outputs"][0] for doc in docs]


def first_primes(d):
    limit = 32
    while True:
        sieve = bytearray([1]) * (limit + 1)
        sieve[0:2] = b"\0\0"
        for c in range(2, int(limit ** 0.5) + 1):
            if sieve[c]:
                sieve[c * c::c] = bytearray(len(sieve[c * c::c]))
        found = [c for c in range(limit + 1) if sieve[c]]
        if len(found) >= d:
            return found[:d]
        limit *= 2


def octave_main(octave, toolbox):
    """points of the class in Octave: the last columns of each set, bit for bit."""
    b_last = 1299709
    cases = [  # kind, d, n, first, seed, columns compared (from the last)
        ("plain", 6, 200, 0, 0, 6), ("permuted", 6, 200, 0, 0, 6), ("scrambled", 6, 200, 0, 42, 6),
        ("plain", 5, 40, LIMIT - 40, 0, 5), ("permuted", 5, 40, LIMIT - 40, 0, 5),
        ("scrambled", 2, 20, 3**33 - 10, 1, 2),
        ("permuted", 100000, 4, LIMIT - 4, 0, 2),
        ("scrambled", 100000, 3, 3 * b_last**2 + 5 * b_last + 2, 5, 1),
    ]
    lines = [f"addpath('{toolbox}');"]
    for kind, d, n, first, seed, cols in cases:
        make = f"lowdiscset({d}, '{kind}', {seed})" if kind == "scrambled" else f"lowdiscset({d}, '{kind}')"
        lines.append(f"X = points({make}, {n}, 'Offset', {first}); X = X(:, end-{cols - 1}:end);"
                     " h = cellstr(num2hex(X(:))); printf('%s ', h{:}); printf('\\n');")
    # digitPermutations of a scrambled set: J rows for each base, and the
    # refusal past the values one call makes, which names their count.
    lines.append("c = digitPermutations(lowdiscset(60, 'scrambled', 3)); printf('rows %d\\n', cellfun('size', c, 1));")
    lines.append("try, digitPermutations(lowdiscset(100000, 'scrambled', 1)); catch err, printf('refused %s\\n', err.message); end")
    out = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--eval", "\n".join(lines)],
                         capture_output=True, text=True)
    rows = [line.split() for line in out.stdout.splitlines() if line.strip()]
    counts = [int(row[1]) for row in rows if row[0] == "rows"]
    refusal = [line[len("refused "):] for line in out.stdout.splitlines() if line.startswith("refused ")]
    rows = [row for row in rows if row[0] not in ("rows", "refused")]
    if out.returncode != 0 or len(rows) != len(cases):
        print(f"FAIL: Octave: {out.stdout[:1000]} {out.stderr[:1000]}")
        return 1
    failures = 0
    if counts != [resolved(b) for b in first_primes(60)]:
        print(f"FAIL Octave: digitPermutations of a scrambled set of 60 bases has {counts} rows")
        failures += 1
    values = sum(b * resolved(b) for b in first_primes(100000))
    want = (f"The digit permutations of these 100000 bases hold {values:g} values, more than the 2^28 "
            "(268435456) values of one scrambled set's permutations.")
    if refusal != [want]:
        print(f"FAIL Octave: digitPermutations of 100000 scrambled bases: {refusal} where {want!r}")
        failures += 1
    for (kind, d, n, first, seed, cols), got in zip(cases, rows):
        bases = first_primes(d)
        want = []
        for j in range(d - cols, d):
            b = bases[j]
            perms = None if kind == "plain" else Bitrev(b) if kind == "permuted" else Scrambled(seed, j + 1, b)
            want += [hexbits(point(first + i, b, perms)) for i in range(n)]
        if got != want:
            print(f"FAIL Octave {kind} d = {d}, n = {n}, offset {first}: values differ")
            failures += 1
    print(f"lowdiscset reference in Octave: {len(cases)} sets and 2 digit counts, {failures} failed")
    return 1 if failures else 0


def main():
    if sys.argv[1] == "--octave":
        return octave_main(sys.argv[2], sys.argv[3])
    mexhost = sys.argv[1:]
    failures = 0
    # The generator itself: SplitMix64's published first output from state 0.
    if h(0) != 0xE220A8397B1DCDAF:
        print("FAIL: the reference SplitMix64 does not give 0xE220A8397B1DCDAF from state 0")
        failures += 1

    big = [1299709, 1299689]  # the 10^5-th prime and the one before
    cases = [  # bases, n, first, kind, seed
        ([2, 3, 5, 7, 11, 13], 200, 0, 0, 0),
        ([2, 3, 5, 7, 11, 13], 200, 0, 1, 0),
        ([2, 3, 5, 7, 11, 13], 200, 0, 2, 42),
        ([2, 3, 5, 29], 30, 1000003, 2, 7),
        # indices near 2^53: denominators past 2^53, rounded by the wide path
        ([2, 3, 5, 7, 541], 40, LIMIT - 40, 0, 0),
        ([3, 541], 40, LIMIT - 40, 1, 0),
        ([3, 541], 40, 2**52 + 12345, 2, 2**53 - 1),  # past 3^33 and 541^5: a kept digit
        ([2, 3], 20, 3**33 - 10, 2, 1),
        (big, 12, LIMIT - 12, 0, 0),
        (big, 12, LIMIT - 12, 1, 0),
        (big, 12, 0, 2, 5),
        # digits 2, 5, 3 in base 1299709: a far offset reads few steps
        ([1299709], 12, 3 * 1299709**2 + 5 * 1299709 + 2, 2, 5),
        ([17], 300, 0, 1, 0),   # n >= b: the whole first-digit table
        ([257], 100, 200, 1, 0),  # n < b, the digit wrapping past b - 1
    ]
    calls = [f"radicalInverse([{' '.join(map(str, bases))}], {n}, {first}, {kind}, {seed})"
             for bases, n, first, kind, seed in cases]
    orders = (([2, 3, 5, 7], 0), ([541], 2**53 - 1), ([4093, 4099], 3))  # Fisher-Yates, then Feistel above 4096
    calls += [f"scrambleOrder([{' '.join(map(str, bases))}], {seed})" for bases, seed in orders]
    # One input: the values the permutations of the bases hold, b * J each,
    # J at its edges, and a sum over bases.
    counted = [[b] for b in digit_count_edges()] + [[2, 3, 5, 7, 1299709]]
    calls += [f"scrambleOrder([{' '.join(map(str, bases))}])" for bases in counted]
    results = mexhost_json(mexhost, calls)
    for (bases, n, first, kind, seed), call, got in zip(cases, calls, results):
        if got["size"] != [n, len(bases)]:
            print(f"FAIL {call}: size {got['size']}")
            failures += 1
            continue
        bad = []
        for j, b in enumerate(bases):
            perms = None if kind == 0 else Bitrev(b) if kind == 1 else Scrambled(seed, j + 1, b)
            for i in range(n):
                want = hexbits(point(first + i, b, perms))
                if got["hex"][j * n + i] != want:
                    bad.append(f"base {b}, index {first + i}: {got['hex'][j * n + i]} != {want}")
        if bad:
            print(f"FAIL {call}: {len(bad)} values differ, first {bad[0]}")
            failures += 1

    first_count = len(cases) + len(orders)
    for bases, call, got in zip(counted, calls[first_count:], results[first_count:]):
        want = hexbits(float(sum(b * resolved(b) for b in bases)))
        if got["size"] != [1, 1] or got["hex"] != [want]:
            print(f"FAIL {call}: {got['hex']} where the permutations hold {sum(b * resolved(b) for b in bases)} values")
            failures += 1

    for (bases, seed), call, got in zip(orders, calls[len(cases):first_count], results[len(cases):first_count]):
        for j, (b, cell) in enumerate(zip(bases, got["cells"])):
            k = resolved(b)
            want = [scrambled_permutation(seed, j + 1, m, b) for m in range(k)]
            values = [struct.unpack(">d", bytes.fromhex(x))[0] for x in cell["hex"]]
            rows = [[values[a * k + m] for a in range(b)] for m in range(k)]
            if cell["size"] != [k, b] or rows != want:
                print(f"FAIL {call}: the permutations of base {b} differ")
                failures += 1

    print(f"lowdiscset reference: {len(calls)} calls, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
