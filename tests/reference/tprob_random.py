#!/usr/bin/env python3
"""tprob against mpmath on random points over every region of (t, df).

    python3 tests/reference/tprob_random.py [MEXHOST] [--n N] [--seed S]

Draws N points (default 4000; the seed fixes them) over t from 1e-300 to
1e300 of either sign and df from 5e-324 to 1e300 and Inf: log-uniform over
the whole range, the benchmark sets (t in [-10, 10] with df in [0.1, 1e4],
|t| in [10, 1e6]), t near 0 and near the mean with df up to 1e20, tiny df,
and df where t^2 is near df, and t near the point
where the two sides of I_x(df/2, 1/2) meet. Every point is evaluated in one tprob call
through the stand-in host MEXHOST (default build/bin/mexhost) and compared with the exact
tail: Pr(T > t) = I_x(df/2, 1/2) / 2 with x = df / (df + t^2) exact, from
the hypergeometric series of the incomplete
beta function in mpmath at 40 digits (more at large df) (1 - I_y(1/2, df/2) above the switch point, so
that neither side is a difference of near values); for df from 1e22 the
normal tail and its term in 1/df, phi(t) (t^3 + t) / (4 df), whose next term
is below 1e-25 of the tail; df = Inf mpmath's erfc. Prints the worst
relative errors where the exact tail is at least 1e-300 (overall and per
region), and the points where it is below and the result is not within
1e-300 absolute, and exits 1 when any error passes 1e-14 or a tail of a
positive t exceeds 1/2.
"""
import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import beta_t_grid  # noqa: E402

mp.dps = 40
LIMIT = 1e-14


def incomplete_beta(a, b, x):
    """I_x(a, b) = x^a 2F1(a, 1 - b; a + 1; x) / (a B(a, b)); where mpmath's
    series does not converge, the continued fraction of beta_t_grid.py."""
    front = mpmath.exp(a * mpmath.log(x) - mpmath.log(a) - mpmath.log(mpmath.beta(a, b)))
    try:
        return front * mpmath.hyp2f1(a, 1 - b, a + 1, x, maxterms=10 ** 5)
    except mpmath.libmp.NoConvergence:
        return front * mpmath.power(1 - x, b) * beta_t_grid.fraction(a, b, x)


def exact(t, df):
    """Pr(T > t) as an mpf."""
    if t == 0:
        return mpf(0.5)
    T = mpf(abs(t))
    if df >= 1e22 and T >= 50:
        # (1 + t^2/df)^(-df/2) < e^-1250 and the normal tail further below.
        p = mpf(0)
    elif math.isinf(df):
        p = mpmath.erfc(T / mpmath.sqrt(2)) / 2
    elif df >= 1e22:
        phi = mpmath.exp(-T * T / 2) / mpmath.sqrt(2 * mpmath.pi)
        p = mpmath.erfc(T / mpmath.sqrt(2)) / 2 + phi * (T ** 3 + T) / (4 * mpf(df))
    else:
        # Digits enough that 1 - x keeps 40 of its own at large df.
        with mp.workdps(40 + max(0, int(math.log10(df)))):
            D = mpf(df)
            s = T * T
            x, y = D / (D + s), s / (D + s)
            a = D / 2
            # Pr(T > |t|) <= x^a / (2 sqrt(pi a y)): far below 1e-300 is 0 here.
            if a * mpmath.log(x) - mpmath.log(4 * mpmath.pi * a * y) / 2 < -800:
                p = mpf(0)
            elif x < (a + 1) / (a + mpf(2.5)):
                p = incomplete_beta(a, mpf(0.5), x) / 2
            else:
                p = (1 - incomplete_beta(mpf(0.5), a, y)) / 2
    return p if t > 0 else 1 - p


def loguniform(rng, lo, hi):
    return 10 ** rng.uniform(lo, hi)


def points(rng, n):
    """(region, t, df) triples."""
    out = []
    regions = ["whole", "bench-small-t", "bench-large-t", "near-0", "large-df", "tiny-df", "t2-near-df", "near-switch", "df-inf"]
    for i in range(n):
        region = regions[i % len(regions)]
        sign = 1 if rng.random() < 0.5 else -1
        if region == "whole":
            t = sign * loguniform(rng, -300, 300)
            df = 5e-324 if rng.random() < 0.02 else loguniform(rng, -323, 300)
        elif region == "bench-small-t":
            t, df = rng.uniform(-10, 10), loguniform(rng, -1, 4)
        elif region == "bench-large-t":
            t, df = sign * loguniform(rng, 1, 6), loguniform(rng, -1, 4)
        elif region == "near-0":
            t, df = sign * loguniform(rng, -17, 0.7), loguniform(rng, -3, 20)
        elif region == "large-df":
            df = loguniform(rng, 4, 30)
            t = sign * rng.uniform(0, 38)
        elif region == "tiny-df":
            t, df = sign * loguniform(rng, -20, 300), loguniform(rng, -323, -1)
        elif region == "t2-near-df":
            df = loguniform(rng, -1, 3.5)
            t = sign * math.sqrt(df) * loguniform(rng, -1, 1)
        elif region == "near-switch":
            # x near (a + 1)/(a + 5/2), where the two sides of I_x(a, 1/2) meet.
            df = loguniform(rng, -1, 3)
            t = sign * math.sqrt(3 * df / (df + 2)) * rng.uniform(0.5, 1.5)
        else:
            t, df = sign * loguniform(rng, -5, 1.6), math.inf
        out.append((region, t, df))
    return out


def run_tprob(mexhost, pts):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.csv"), os.path.join(d, "out.csv")
        with open(src, "w") as f:
            for _, t, df in pts:
                f.write("%r,%r\n" % (t, df) if not math.isinf(df) else "%r,Inf\n" % t)
        subprocess.run([mexhost,
                        "T = readmatrix('%s'); p = tprob(T(:, 1), T(:, 2)); writematrix(p, '%s')" % (src, dst)],
                       check=True)
        with open(dst) as f:
            return [float(line) for line in f]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mexhost", nargs="?",
                    default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin", "mexhost"))
    ap.add_argument("--n", type=int, default=4000)
    ap.add_argument("--seed", type=int, default=20261221)
    args = ap.parse_args()
    pts = points(random.Random(args.seed), args.n)
    got = run_tprob(args.mexhost, pts)
    worst = {}
    bad = 0
    for (region, t, df), p in zip(pts, got):
        e = exact(t, df)
        if t > 0 and p > 0.5 or t < 0 and p < 0.5:
            print("beyond 1/2: tprob(%r, %r) = %r" % (t, df, p))
            bad += 1
        if e >= mpf(1e-300):
            err = float(abs(mpf(p) - e) / e)
            if err > worst.get(region, (0.0,))[0]:
                worst[region] = (err, t, df, p, e)
            if err > LIMIT:
                print("tprob(%r, %r) = %r, exact %s: relative %.3g" % (t, df, p, mpmath.nstr(e, 20), err))
                bad += 1
        elif abs(mpf(p) - e) > mpf(1e-300):
            print("tprob(%r, %r) = %r, exact %s below 1e-300" % (t, df, p, mpmath.nstr(e, 20)))
            bad += 1
    for region, (err, t, df, p, e) in sorted(worst.items()):
        print("%-14s worst %.3g at tprob(%r, %r) = %r, exact %s" % (region, err, t, df, p, mpmath.nstr(e, 20)))
    print("%d points, %d beyond the limit %.0e" % (len(pts), bad, LIMIT))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
