#!/usr/bin/env python3
"""Reference grids of ibeta and tprob: exact values from mpmath.

    python3 tests/reference/beta_t_grid.py      # rewrites ibeta_grid.tsv, tprob_grid.tsv

Points: a fixed pseudo-random sample (seeded) over x in (0, 1) (uniform,
near 0, near 1, and around a / (a + b) in units of the spread), a, b from
1e-3 to 1e7; t over |t| from 1e-12 to 1e300 and df from 0.1 to 1e9 and Inf.
Each line holds the inputs as exact decimals (repr) and the value, and for
ibeta also its complement 1 - I, both at 20 significant digits.

The value: I_x(a, b) from the continued fraction of the incomplete beta
function in 50-digit arithmetic (mpmath), below the switch point
x < (a + 1)/(a + b + 2) and by I_x(a, b) = 1 - I_(1-x)(b, a) above, with
the front factor x^a (1-x)^b / B(a, b) from mpmath's loggamma; where
mpmath's own betainc converges (shapes up to 1e3) the two are checked to
agree to 30 digits. Pr(T > t) = I_x(df/2, 1/2) / 2 with x = df/(df + t^2)
formed exactly; df = Inf by mpmath's erfc.
"""
import math
import os
import random

import mpmath
from mpmath import mp, mpf

mp.dps = 50
HERE = os.path.dirname(os.path.abspath(__file__))


def fraction(a, b, x):
    """F with I_x(a, b) = front * F / a (modified Lentz, to 1e-45)."""
    tiny = mpf(10) ** -300
    s = a + b
    d = 1 - s * x / (a + 1)
    d = 1 / (d if d != 0 else tiny)
    c, f = mpf(1), d
    for m in range(1, 10 ** 7):
        for alpha in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                      -(a + m) * (s + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 + alpha * d
            d = 1 / (d if d != 0 else tiny)
            c = 1 + alpha / c
            if c == 0:
                c = tiny
            f *= c * d
        if abs(c * d - 1) < mpf(10) ** -45:
            return f
    raise RuntimeError("no convergence at %s %s %s" % (a, b, x))


def one_huge_shape(x, a, b):
    """I_x(a, b) where one shape is huge beside the other (max >= 1e40 and
    (min/max)^2 min^2 < 1e-64), or None: the incomplete gamma function of the
    small shape at z = -(b + (a - 1)/2) ln(1 - x) (for a huge a, the upper
    tail at -(a + (b - 1)/2) ln x), to within O(min^4 / max^2). The fraction
    and betainc do not converge there, and 1 - x keeps no digits."""
    a, b, x = float(a), float(b), float(x)
    if not (max(a, b) >= 1e40 and (min(a, b) / max(a, b)) ** 2 * min(a, b) ** 2 < 1e-64):
        return None
    X = mpf(x)
    if b > a:
        return mpmath.gammainc(mpf(a), 0, -(mpf(b) + (mpf(a) - 1) / 2) * mpmath.log1p(-X), regularized=True)
    return mpmath.gammainc(mpf(b), -(mpf(a) + (mpf(b) - 1) / 2) * mpmath.log(X), mpmath.inf, regularized=True)


def pair(x, y, a, b):
    """(I_x(a, b), 1 - I_x(a, b)) with y = 1 - x, both exact."""
    if x < (a + 1) / (a + b + 2):
        front = mpmath.exp(a * mpmath.log(x) + b * mpmath.log(y) + mpmath.loggamma(a + b)
                           - mpmath.loggamma(a) - mpmath.loggamma(b))
        v = front * fraction(a, b, x) / a
        return v, 1 - v
    w, v = pair(y, x, b, a)
    return v, w


def ibeta(x, a, b):
    X, A, B = mpf(x), mpf(a), mpf(b)
    v, w = pair(X, 1 - X, A, B)
    if max(a, b) <= 1e3 and min(a, b) >= 0.01:
        ref = mpmath.betainc(A, B, 0, X, regularized=True)
        assert abs(ref - v) <= mpf(10) ** -30 * abs(v) + mpf(10) ** -400, (x, a, b, v, ref)
    return v, w


def tprob(t, df):
    T = mpf(t)
    if math.isinf(df):
        p = mpmath.erfc(abs(T) / mpmath.sqrt(2)) / 2
    else:
        D = mpf(df)
        s = T * T
        v, _ = pair(D / (D + s), s / (D + s), D / 2, mpf(0.5))
        p = v / 2
    return p if t > 0 else 1 - p


def beta_points(rng, n):
    pts = []
    for i in range(n):
        a = 10 ** rng.uniform(-3, 7)
        b = 10 ** rng.uniform(-3, 7)
        kind = i % 4
        if kind == 0:
            x = rng.random()
        elif kind == 1:
            x = 10 ** rng.uniform(-300, 0)
        elif kind == 2:
            x = 1 - 10 ** rng.uniform(-16, 0)
        else:
            sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1)))
            x = a / (a + b) + sd * rng.uniform(-40, 40)
        if 0 < x < 1:
            pts.append((x, a, b))
    return pts


def t_points(rng, n):
    pts = []
    for i in range(n):
        df = math.inf if i % 10 == 9 else 10 ** rng.uniform(-1, 9)
        kind = i % 3
        if kind == 0:
            t = 10 ** rng.uniform(-12, 1.5)
        elif kind == 1:
            t = 10 ** rng.uniform(0, 300 if df < 3 else 2)
        else:
            t = -10 ** rng.uniform(-6, 1.5)
        pts.append((t, df))
    return pts


def main():
    rng = random.Random(20261221)
    with open(os.path.join(HERE, "ibeta_grid.tsv"), "w") as out:
        out.write("# x\ta\tb\tI_x(a, b)\t1 - I_x(a, b)   (tests/reference/beta_t_grid.py)\n")
        for x, a, b in beta_points(rng, 480):
            v, w = ibeta(x, a, b)
            out.write("%r\t%r\t%r\t%s\t%s\n" % (x, a, b, mpmath.nstr(v, 20), mpmath.nstr(w, 20)))
    with open(os.path.join(HERE, "tprob_grid.tsv"), "w") as out:
        out.write("# t\tdf\tPr(T > t)   (tests/reference/beta_t_grid.py)\n")
        for t, df in t_points(rng, 300):
            out.write("%r\t%r\t%s\n" % (t, df, mpmath.nstr(tprob(t, df), 20)))


if __name__ == "__main__":
    main()
