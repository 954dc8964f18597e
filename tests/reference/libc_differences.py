#!/usr/bin/env python3
"""Reads the listing of `crmath_check libc COUNT [FILE]` (lines
`FUNCTION X ours Y libc Z`) and shows with mpmath, for every line, which of
the two results is the double nearest the exact value.

    build/tests/crmath/crmath_check libc 100000000 | python3 tests/reference/libc_differences.py
"""
import sys

import mpmath
from mpmath import mp, mpf

mp.prec = 400


def exact(name, x):
    if name == "log":
        return mpmath.log(x)
    if name == "exp":
        return mpmath.exp(x)
    if name == "pow-8":
        return x ** -8
    if name == "pow0.5":
        return mpmath.sqrt(x)
    raise ValueError(name)


counts = {}
worst = {}
for line in sys.stdin:
    f = line.split()
    if len(f) != 6 or f[2] != "ours" or f[4] != "libc":
        if line.startswith("C library differs"):
            print(line.strip())
        continue
    name, x = f[0], mpf(float.fromhex(f[1]))
    ours, libc = mpf(float.fromhex(f[3])), mpf(float.fromhex(f[5]))
    v = exact(name, x)
    gap = abs(libc - ours)  # one unit in the last place here
    e_ours, e_libc = abs(v - ours) / gap, abs(v - libc) / gap
    key = (name, "ours" if e_ours < e_libc else "libc")
    counts[key] = counts.get(key, 0) + 1
    if e_libc > worst.get(name, (0, None))[0]:
        worst[name] = (e_libc, f[1])
for (name, nearer), n in sorted(counts.items()):
    print("%s: %d differences where %s is the nearer double" % (name, n, "our result" if nearer == "ours" else "the C library's"))
for name, (e, x) in sorted(worst.items()):
    print("%s: the C library's largest error among them: %.6f units at x = %s" % (name, float(e), x))
sys.exit(1 if any(k[1] == "libc" for k in counts) else 0)
