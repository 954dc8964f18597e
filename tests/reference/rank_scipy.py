#!/usr/bin/env python3
"""pairstats' Spearman and Kendall against scipy.stats as a black-box truth:
random matrices of every tie pattern (none, few levels, heavy ties, copies
and reversals of a column) and sizes around the exact-distribution edge
(n = 33, 34), through mexhost --json. Kendall: R within 1e-15 relative of
scipy's tau-b, P within 1e-12 relative of kendalltau(x, y).pvalue where that
is at least 1e-200; Spearman: R within 1e-14 and P within 1e-10 relative of
spearmanr (whose t it forms in an order of its own).

    rank_scipy.py MEXHOST
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import stats


def outputs(mexhost, csv, call):
    run = subprocess.run([mexhost, "--json", f"X = readmatrix('{csv}');", call], capture_output=True, text=True)
    doc = json.loads(run.stdout.strip().splitlines()[-1])
    if doc["error"]:
        raise RuntimeError(doc["error"]["message"])
    out = []
    for o in doc["outputs"]:
        v = np.array([np.frombuffer(bytes.fromhex(h), dtype=">f8")[0] for h in o["hex"]])
        out.append(v.reshape(o["size"], order="F"))
    return out


def relative(a, b):
    return abs(a - b) / abs(b) if b != 0 else abs(a)


def main():
    mexhost = sys.argv[1]
    rng = np.random.default_rng(30)
    failures = 0
    worst = {"kendall R": 0.0, "kendall P": 0.0, "spearman R": 0.0, "spearman P": 0.0}
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "x.csv")
        for trial in range(36):
            n = [2, 3, 4, 8, 20, 33, 34, 35, 60, 300, 1000][trial % 11]
            kind = trial % 4
            if kind == 0:
                X = rng.standard_normal((n, 5))
            elif kind == 1:
                X = rng.integers(0, 3, (n, 5)).astype(float)
            elif kind == 2:
                X = rng.integers(0, 40, (n, 5)).astype(float) * 0.5
            else:
                X = rng.standard_normal((n, 5))
                X[:, 1] = -X[:, 0]
                X[:, 2] = X[:, 0] + 1e-9 * rng.standard_normal(n)
                X[: n // 2, 3] = X[: n // 2, 0]
            np.savetxt(csv, X, delimiter=",", fmt="%.17g")
            R, _, _, P = outputs(mexhost, csv, "[R, Z, T, P] = pairstats(X, 'Type', 'Kendall')")
            Rs, _, _, Ps = outputs(mexhost, csv, "[R, Z, T, P] = pairstats(X, 'Type', 'Spearman')")
            for i in range(5):
                for j in range(5):
                    where = f"n = {n}, kind {kind}, columns {i + 1} and {j + 1}"
                    k = stats.kendalltau(X[:, i], X[:, j])
                    if np.isnan(k.statistic):
                        if not np.isnan(R[i, j]):
                            failures += 1
                            print(f"{where}: Kendall R {R[i, j]!r}, scipy NaN")
                    else:
                        checks = [("kendall R", R[i, j], k.statistic, 1e-15)]
                        if k.pvalue >= 1e-200:
                            checks.append(("kendall P", P[i, j], k.pvalue, 1e-12))
                        s = stats.spearmanr(X[:, i], X[:, j])
                        if n > 3 and not np.isnan(s.statistic) and i != j and abs(s.statistic) < 1:
                            checks.append(("spearman R", Rs[i, j], s.statistic, 1e-14))
                            if s.pvalue >= 1e-200:
                                checks.append(("spearman P", Ps[i, j], s.pvalue, 1e-10))
                        for what, ours, theirs, tol in checks:
                            e = relative(ours, theirs)
                            worst[what] = max(worst[what], e)
                            if e > tol:
                                failures += 1
                                print(f"{where}: {what} {ours!r}, scipy {theirs!r} (relative {e:.2g})")
    print("worst relative differences: " + ", ".join(f"{k} {v:.2g}" for k, v in worst.items()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
