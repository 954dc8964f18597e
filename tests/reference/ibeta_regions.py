#!/usr/bin/env python3
"""ibeta against mpmath on thousands of random points, region by region.

    python3 tests/reference/ibeta_regions.py build/bin/mexhost [--points N] [--cache FILE] [--jobs K] [--path DIR]

Each region draws N points (seeded, so a run repeats the last one): the
shapes and x of one branch of ibeta or of one benchmark set. The truth is
beta_t_grid.pair (the continued fraction at 50 digits with mpmath's
loggamma); ours is the plug-in through the stand-in host, its bits read
exactly (from the toolbox folder --path, when given: an older build to
compare). The relative error is measured where the true value is at least
1e-300; the table gives, per region, the points kept, the median and the
worst, and the worst point in full. --cache keeps the truth of earlier runs
(keyed by the point), so that a run after a change of the code costs only
the plug-in calls. The exit status is 1 when a region's worst passes
--goal (1e-14).
"""
import argparse
import json
import math
import multiprocessing
import os
import random
import struct
import subprocess
import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import beta_t_grid  # noqa: E402

mp.dps = 50


def logu(rng, lo, hi):
    return 10 ** rng.uniform(math.log10(lo), math.log10(hi))


def near_mean(rng, a, b, spreads):
    sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1)))
    return a / (a + b) + sd * rng.uniform(-spreads, spreads)


def region_points(name, rng, n):
    pts = []
    while len(pts) < n:
        if name == "random, shapes 1e-3 to 1e7":
            pts.extend(beta_t_grid.beta_points(rng, 4)[:1])
            continue
        if name == "x > 0.95, b in (0.1, 1), a large":
            a, b = logu(rng, 20, 1e7), rng.uniform(0.1, 1)
            # a y up to the switch point y = (b + 1) / (a + b + 2)
            x = 1 - rng.uniform(0, 1) * (b + 1) / (a + b + 2)
        elif name == "x > 0.95, b in (1e-3, 1), any a":
            a, b = logu(rng, 1e-3, 1e7), logu(rng, 1e-3, 1)
            x = 1 - 10 ** rng.uniform(-16, math.log10(0.05))
        elif name == "mirror: x < 0.05, a in (1e-3, 1), any b":
            a, b = logu(rng, 1e-3, 1), logu(rng, 1e-3, 1e7)
            x = 10 ** rng.uniform(-16, math.log10(0.05))
        elif name == "bench: a, b log-uniform 0.1 to 1e3, x uniform":
            a, b, x = logu(rng, 0.1, 1e3), logu(rng, 0.1, 1e3), rng.random()
        elif name == "bench: a, b 1e3 to 1e6, 5 spreads of the mean":
            a, b = logu(rng, 1e3, 1e6), logu(rng, 1e3, 1e6)
            x = near_mean(rng, a, b, 5)
        elif name == "one shape below 10, x uniform":
            a, b = logu(rng, 1e-3, 10), logu(rng, 10, 1e7)
            if rng.random() < 0.5:
                a, b = b, a
            x = rng.random()
        elif name == "both shapes below 10, x uniform":
            a, b, x = logu(rng, 1e-3, 10), logu(rng, 1e-3, 10), rng.random()
        elif name == "one shape 1e40 to 1e300, the other 1e-3 to 1e4, 20 spreads of the mean":
            a, b = logu(rng, 1e-3, 1e4), logu(rng, 1e40, 1e300)
            s = a + b
            x = a / s + math.sqrt(a / s) * math.sqrt(b / s) / math.sqrt(s + 1) * rng.uniform(-20, 20)
        elif name == "both shapes 10 to 1e7, 40 spreads of the mean":
            a, b = logu(rng, 10, 1e7), logu(rng, 10, 1e7)
            x = near_mean(rng, a, b, 40)
        else:
            raise ValueError(name)
        if 0 < x < 1:
            pts.append((x, a, b))
    return pts


REGIONS = ["random, shapes 1e-3 to 1e7", "x > 0.95, b in (0.1, 1), a large", "x > 0.95, b in (1e-3, 1), any a",
           "mirror: x < 0.05, a in (1e-3, 1), any b", "bench: a, b log-uniform 0.1 to 1e3, x uniform",
           "bench: a, b 1e3 to 1e6, 5 spreads of the mean", "one shape below 10, x uniform",
           "both shapes below 10, x uniform", "both shapes 10 to 1e7, 40 spreads of the mean",
           "one shape 1e40 to 1e300, the other 1e-3 to 1e4, 20 spreads of the mean"]


def truth(p):
    x, a, b = p
    v = beta_t_grid.one_huge_shape(x, a, b)
    if v is None:
        v, _ = beta_t_grid.pair(mpf(x), 1 - mpf(x), mpf(a), mpf(b))
    return mpmath.nstr(v, 25)


def ours(mexhost, pts, path=None, chunk=250):
    lit = repr
    calls = []
    for i in range(0, len(pts), chunk):
        part = pts[i:i + chunk]
        calls.append("ibeta(%s)" % ", ".join("[" + " ".join(lit(p[k]) for p in part) + "]" for k in range(3)))
    out = subprocess.run([mexhost, "--json"] + (["--path", path] if path else []) + calls, capture_output=True, text=True, check=True).stdout
    vals = []
    for line in out.splitlines():
        if line.strip():
            d = json.loads(line)
            vals.extend(struct.unpack(">d", bytes.fromhex(h))[0] for h in d["outputs"][0]["hex"])
    if len(vals) != len(pts):
        raise RuntimeError("mexhost gave %d of %d values" % (len(vals), len(pts)))
    return vals


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mexhost")
    ap.add_argument("--points", type=int, default=1000)
    ap.add_argument("--cache")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--goal", type=float, default=1e-14)
    ap.add_argument("--path")
    ap.add_argument("--show", type=int, default=0, help="print the N worst points of each region")
    args = ap.parse_args()
    cache = {}
    if args.cache and os.path.exists(args.cache):
        with open(args.cache) as f:
            for line in f:
                x, a, b, v = line.split()
                cache[(float(x), float(a), float(b))] = v
    rng = random.Random(20261221)
    regions = [(name, region_points(name, rng, args.points)) for name in REGIONS]
    todo = sorted({p for _, pts in regions for p in pts if p not in cache})
    if todo:
        print("truth of %d points" % len(todo), file=sys.stderr, flush=True)
        with multiprocessing.Pool(args.jobs) as pool:
            for p, v in zip(todo, pool.map(truth, todo, chunksize=8)):
                cache[p] = v
        if args.cache:
            with open(args.cache, "w") as f:
                for (x, a, b), v in cache.items():
                    f.write("%r %r %r %s\n" % (x, a, b, v))
    failed = False
    print("| region | points | median | worst | at (x, a, b) |")
    print("|---|---|---|---|---|")
    for name, pts in regions:
        got = ours(args.mexhost, pts, args.path)
        errs = []
        for p, g in zip(pts, got):
            t = mpf(cache[p])
            if t < mpf("1e-300"):
                continue
            errs.append((float(abs(mpf(g) - t) / t), p))
        errs.sort()
        worst = errs[-1]
        failed |= worst[0] > args.goal
        print("| %s | %d | %.2g | %.3g | %r, %r, %r |" % (name, len(errs), errs[len(errs) // 2][0], worst[0], *worst[1]))
        for e, p in errs[::-1][:args.show]:
            print("    %.3g at ibeta(%r, %r, %r) = %s" % (e, *p, cache[p]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
