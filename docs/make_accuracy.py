#!/usr/bin/env python3
"""Measures every numerical plug-in against high-precision references and
writes docs/accuracy.md with its plots in docs/accuracy/.

The plug-ins are called through the stand-in host (mexhost --json, bit
patterns read exactly). References are mpmath at 40 or more digits; the same
grids go through scipy and, when octave-cli is found, through Octave's own
functions. Run it as `make accuracy`.
"""
import argparse
import json
import math
import os
import shutil
import struct
import subprocess
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import mpmath as mp  # noqa: E402
import numpy as np  # noqa: E402
import scipy  # noqa: E402
import scipy.special as sc  # noqa: E402
import scipy.stats as st  # noqa: E402

mp.mp.dps = 50
DBL_EPS = 2.0**-52


# ---------------------------------------------------------------- plumbing

def lit(v):
    """A double as a literal that mexhost and Octave both read exactly."""
    if math.isnan(v):
        return "NaN"
    if math.isinf(v):
        return "Inf" if v > 0 else "-Inf"
    return repr(float(v))


def from_hex(h):
    return struct.unpack(">d", bytes.fromhex(h))[0]


class Ours:
    """Our plug-ins, through the stand-in host."""

    def __init__(self, mexhost):
        self.mexhost = mexhost

    def run(self, calls, chunk=2000):
        values = []
        for i in range(0, len(calls), chunk):
            part = calls[i:i + chunk]
            out = subprocess.run([self.mexhost, "--json"] + part, capture_output=True, text=True).stdout
            docs = [json.loads(line) for line in out.splitlines() if line.strip()]
            if len(docs) != len(part):
                raise RuntimeError("mexhost answered %d of %d calls" % (len(docs), len(part)))
            for d in docs:
                if d["error"]:
                    raise RuntimeError(d["error"]["message"])
                values.append([[from_hex(h) for h in o["hex"]] for o in d["outputs"]])
        return values

    def elementwise(self, name, cols, chunk=250):
        """One elementwise call per CHUNK points, the arguments as rows."""
        n = len(cols[0])
        calls = ["%s(%s)" % (name, ", ".join("[" + " ".join(lit(v) for v in c[i:i + chunk]) + "]" for c in cols))
                 for i in range(0, n, chunk)]
        return np.array([v for out in self.run(calls, chunk=50) for v in out[0]])

    def scalar(self, name, rows, slot=0):
        calls = ["%s(%s)" % (name, ", ".join(lit(v) for v in r)) for r in rows]
        if slot:
            calls = ["[o1, o2] = " + c for c in calls]
        return np.array([v[slot][0] for v in self.run(calls)])


class Octave:
    """Octave's own functions, one process per grid."""

    def __init__(self, program):
        self.program = program

    def __bool__(self):
        return self.program is not None

    def run(self, code):
        return subprocess.run([self.program, "--no-gui", "--norc", "--quiet", "--eval", code],
                              capture_output=True, text=True)

    def version(self):
        return self.run("disp(version())").stdout.strip()

    def columns(self, body, cols):
        """Runs BODY with the matrix A holding COLS; BODY sets the column R."""
        with tempfile.TemporaryDirectory() as tmp:
            src, dst = os.path.join(tmp, "in.txt"), os.path.join(tmp, "out.txt")
            np.savetxt(src, np.column_stack(cols), fmt="%.17g")
            script = ("A = dlmread('%s'); %s\nfid = fopen('%s', 'w'); fprintf(fid, '%%.17g\\n', R); fclose(fid);"
                      % (src, body, dst))
            subprocess.run([self.program, "--no-gui", "--norc", "--quiet", "--eval", script], check=True,
                           capture_output=True)
            return np.array([float(s) for s in open(dst).read().split()])


def rel_err(got, ref):
    got = np.asarray(got, dtype=float)
    ref = [mp.mpf(r) for r in ref]
    out = []
    for g, r in zip(got, ref):
        if math.isnan(g) or math.isinf(g):
            out.append(math.inf)
        elif r == 0:
            out.append(0.0 if g == 0 else math.inf)
        else:
            out.append(float(abs((mp.mpf(g) - r) / r)))
    return np.array(out)


def abs_err(got, ref):
    return np.array([math.inf if not math.isfinite(g) else float(abs(mp.mpf(g) - r)) for g, r in zip(got, ref)])


def floor_zero(e, lo=1e-18):
    """Errors of exactly 0 shown at LO on a log axis, infinite ones at 1e3."""
    return np.clip(e, lo, 1e3)


def g(v, digits=2):
    """A figure for the text."""
    if v == math.inf:
        return "Inf"
    if v == 0:
        return "0"
    return ("%." + str(digits) + "g") % v


class Report:
    def __init__(self, outdir):
        self.outdir = outdir
        self.plotdir = os.path.join(outdir, "accuracy")
        os.makedirs(self.plotdir, exist_ok=True)
        self.summary = []
        self.sections = []

    def plot(self, fig, name):
        fig.tight_layout()
        fig.savefig(os.path.join(self.plotdir, name), dpi=90)
        plt.close(fig)
        return "![%s](accuracy/%s)" % (name[:-4], name)


# ---------------------------------------------------------------- lanczoslog

def lanczoslog(rep, ours, octave):
    # 901 points even in log x, and 2000 more over [900, 1000], where the
    # error peaks between the coarse points.
    x = np.unique(np.concatenate([np.logspace(-6, 3, 901), np.linspace(900, 1000, 2001)]))
    ref = [mp.loggamma(mp.mpf(v)) for v in x]
    e_ours = abs_err(ours.scalar("lanczoslog", [[v] for v in x]), ref)
    e_sci = abs_err(sc.gammaln(x), ref)
    peak = int(np.argmax(e_ours))
    near_peak = (x >= 900) & (e_ours >= 0.99 * e_ours[peak])
    flat, flat_from = int(near_peak.sum()), float(x[near_peak].min())

    xl = np.logspace(3, 305, 303)
    refl = [mp.loggamma(mp.mpf(v)) for v in xl]
    r_ours = rel_err(ours.scalar("lanczoslog", [[v] for v in xl]), refl)
    r_sci = rel_err(sc.gammaln(xl), refl)

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    ax[0].loglog(x, floor_zero(e_ours), label="lanczoslog", lw=1)
    ax[0].loglog(x, floor_zero(e_sci), label="scipy gammaln", lw=1)
    if octave:
        e_oct = abs_err(octave.columns("R = gammaln(A(:,1));", [x]), ref)
        ax[0].loglog(x, floor_zero(e_oct), label="Octave gammaln", lw=1, ls="--")
    ax[0].axhline(2e-10, color="k", lw=0.8, ls=":", label="2e-10")
    ax[0].set(xlabel="x", ylabel="absolute error of ln Γ(x)", title="1e-6 ≤ x ≤ 1000")
    ax[0].legend(fontsize=8)
    # log10 x on a linear axis: a log axis up to 1e305 overflows in its ticks.
    ax[1].semilogy(np.log10(xl), floor_zero(r_ours), label="lanczoslog", lw=1)
    ax[1].semilogy(np.log10(xl), floor_zero(r_sci), label="scipy gammaln", lw=1)
    if octave:
        r_oct = rel_err(octave.columns("R = gammaln(A(:,1));", [xl]), refl)
        ax[1].semilogy(np.log10(xl), floor_zero(r_oct), label="Octave gammaln", lw=1, ls="--")
    ax[1].set(xlabel="log10 x", ylabel="relative error", title="1000 ≤ x ≤ 1e305")
    ax[1].legend(fontsize=8)
    img = rep.plot(fig, "lanczoslog.png")

    # The ends of the range, found by bisection on the bit patterns.
    def finite_edge(lo, hi, finite_above):
        """The last double on the finite side of the one change between lo and hi."""
        lo_b, hi_b = struct.unpack("<q", struct.pack("<d", lo))[0], struct.unpack("<q", struct.pack("<d", hi))[0]
        while hi_b - lo_b > 1:
            mid = (lo_b + hi_b) // 2
            v = struct.unpack("<d", struct.pack("<q", mid))[0]
            if math.isfinite(ours.scalar("lanczoslog", [[v]])[0]) == finite_above:
                hi_b = mid
            else:
                lo_b = mid
        return struct.unpack("<d", struct.pack("<q", hi_b if finite_above else lo_b))[0]

    low = finite_edge(1e-310, 1e-300, True)
    # Where ln Gamma itself leaves the double range.
    dbl_max = mp.mpf(2) ** 1024 * (1 - mp.mpf(2) ** -53)
    lo_t, hi_t = mp.mpf("2.5e305"), mp.mpf("2.6e305")
    for _ in range(60):
        mid = (lo_t + hi_t) / 2
        lo_t, hi_t = (mid, hi_t) if mp.loggamma(mid) < dbl_max else (lo_t, mid)
    top = lo_t
    high = finite_edge(1e300, 1e307, False)
    edges = [0.0, -0.0, 5e-324, low / 2, low, high, high * 1.01, math.inf, -0.5, -1.0, -1.5, -2.0, -2.5, math.nan]
    got = ours.scalar("lanczoslog", [[v] for v in edges])
    lines = ["| x | lanczoslog(x) | ln Γ(x) (ln |Γ(x)| for negative x) |", "|---|---|---|"]
    for v, o in zip(edges, got):
        if v == 0 or math.isnan(v) or math.isinf(v) or (v < 0 and v == int(v)):
            truth = "pole" if v == 0 or (v < 0 and v == int(v)) else ""
            if math.isnan(v):
                truth = "NaN"
            if math.isinf(v):
                truth = "+Inf"
        else:
            lg = mp.log(abs(mp.gamma(mp.mpf(v))))
            truth = g(float(lg), 10) if lg < mp.mpf(2) ** 1024 else "%s (beyond the double range)" % mp.nstr(lg, 5)
        lines.append("| %s | %s | %s |" % (lit(v), lit(o), truth))

    rep.summary.append(("lanczoslog", "worst absolute error %s at x = %s on [1e-6, 1000] (bound 2e-10); "
                        "finite for %s ≤ x ≤ %s, +Inf outside; x ≤ 0 unsupported (NaN, +Inf or a stray number)"
                        % (g(e_ours[peak], 3), g(x[peak], 5), g(low, 3), g(high, 4))))
    rep.sections.append("""## lanczoslog

ln Γ(x) by the six-term Lanczos approximation, against mpmath's `loggamma` at
50 digits, on 901 points spaced evenly in log x over [1e-6, 1000] with
2000 more over [900, 1000], where the error peaks, and 303 points over
[1000, 1e305]; scipy's `gammaln` and Octave's `gammaln` on the
same grids.

{img}

- On [1e-6, 1000] the absolute error stays below the 2e-10 of the
  approximation: worst {peak_e} at x = {peak_x}, and within 1% of that on
  {flat} of the 2001 points of [900, 1000] from x = {flat_from} up: there
  the absolute error is nearly constant (the approximation's own error, not
  rounding: one unit in the last place near 5900 is 9e-13), so where the
  largest value falls is a matter of the grid. scipy and Octave stay within
  a few units of 1e-16 relative (their worst absolute error, at x = 1000
  where ln Γ is about 5900, is {sci_e}).
- The bound is absolute, not relative: near the zeros of ln Γ at x = 1 and
  x = 2 the relative error is large.
- Above 1000 the relative error is at most {big_e} over [1000, 1e305]: the
  error of the series part stays bounded while ln Γ grows like x ln x.
- Its range of finite results is {low} ≤ x ≤ {high}. Below {low} the
  quotient (series × scale) / x overflows and the result is +Inf, where the
  true value is only about 705 to 745. Above {high} the result is +Inf; ln Γ
  itself passes the largest double at x = {top}, so the upper end is lost
  only in the last fraction of a percent.
- Nothing is reflected: x ≤ 0 gives whatever the formula gives, mostly NaN
  or +Inf, and for some x between −2 and −1 a number near ln |Γ(x)|
  (−1.5 below). Do not rely on any of them.

{edges}
""".format(img=img, peak_e=g(e_ours[peak], 3), peak_x=g(x[peak], 5), flat=flat, flat_from=g(flat_from, 5), sci_e=g(max(e_sci), 2),
           big_e=g(max(r_ours), 2), low=g(low, 4), high=g(high, 4), top=mp.nstr(top, 5), edges="\n".join(lines)))


# ---------------------------------------------------------------- tailt

def t_tail(t, df):
    t, df = mp.mpf(t), mp.mpf(df)
    half = mp.mpf(1) / 2
    x = df / (df + t * t)
    # mpmath's series converge fast below 1/2: take the side that is.
    if x < half:
        p = mp.betainc(df / 2, half, 0, x, regularized=True) / 2
    else:
        p = (1 - mp.betainc(half, df / 2, 0, t * t / (df + t * t), regularized=True)) / 2
    return p if t >= 0 else 1 - p


def tailt(rep, ours, octave):
    bands = [(4, 4.1), (4.1, 5), (5, 10), (10, 30), (30, 100), (100, 1000), (1000, 1e6)]
    # No gap: 4 + 1e-6 to 5 in log steps, 5 to 10 every 0.1, then 50 log steps to 1e6.
    dfs = np.unique(np.concatenate([4 + np.logspace(-6, 0, 13), np.linspace(5, 10, 51), np.logspace(1, 6, 51)]))
    ts = np.concatenate([np.linspace(0, 10, 101)[1:], np.logspace(1, 2, 11)[1:]])
    T, D = np.meshgrid(ts, dfs)
    T, D = T.ravel(), D.ravel()
    ref = [t_tail(t, d) for t, d in zip(T, D)]
    got = ours.scalar("tailt", list(zip(T, D)))
    e_ours = abs_err(got, ref)
    e_sci = abs_err(st.t.sf(T, D), ref)
    e_oct = None
    if octave:
        e_oct = abs_err(octave.columns("R = 0.5 * betainc(A(:,2) ./ (A(:,2) + A(:,1).^2), A(:,2) / 2, 0.5);",
                                       [T, D]), ref)
    rows = ["| df | worst absolute error | at df | at t | scipy `t.sf` | Octave `betainc` |", "|---|---|---|---|---|---|"]
    band_worst = []
    for lo, hi in bands:
        m = (D > lo) & (D <= hi)
        i = np.argmax(np.where(m, e_ours, -1))
        band_worst.append(e_ours[i])
        rows.append("| (%s, %s] | %s | %s | %s | %s | %s |" % (g(lo), g(hi), g(e_ours[i], 2), g(D[i], 4), g(T[i], 3),
                                                        g(max(e_sci[m]), 2),
                                                        g(max(e_oct[m]), 2) if e_oct is not None else "–"))
    # Tails that are small: how far off the approximation is, as a ratio.
    small = np.array([mp.mpf("1e-300") < r < mp.mpf("1e-10") and 0 < gv < math.inf for r, gv in zip(ref, got)])
    p_true = np.array([float(mp.log10(r)) if s_ else 0.0 for r, s_ in zip(ref, small)])[small]
    ratio = np.array([float(mp.log10(mp.mpf(gv) / r)) for r, gv, s_ in zip(ref, got, small) if s_])

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    worst_by_df = [max(e_ours[D == d]) for d in dfs]
    ax[0].loglog(dfs - 4, worst_by_df, ".-", label="tailt")
    ax[0].loglog(dfs - 4, [max(floor_zero(e_sci[D == d])) for d in dfs], ".-", label="scipy t.sf")
    if e_oct is not None:
        ax[0].loglog(dfs - 4, [max(floor_zero(e_oct[D == d])) for d in dfs], ".--", label="Octave betainc")
    ax[0].set(xlabel="df − 4", ylabel="worst absolute error over t", title="absolute error of Pr(T > t)")
    ax[0].legend(fontsize=8)
    # Signed relative error by the true tail: t where scipy's inverse puts
    # each p, the truth at that t from mpmath.
    ps = np.logspace(-3, -10, 29)
    df_lines = [5.0, 5.5, 10.0, 30.0, 100.0, 1000.0]
    signed = {}
    for d in df_lines:
        tq = st.t.isf(ps, d)
        truth = [t_tail(t, d) for t in tq]
        vals = ours.scalar("tailt", [(t, d) for t in tq])
        signed[d] = np.array([float((mp.mpf(v) - tr) / tr) for v, tr in zip(vals, truth)])
        ax[1].semilogx([float(tr) for tr in truth], signed[d], ".-", ms=3, label="df = %g" % d)
    ax[1].set_yscale("symlog", linthresh=1e-3)
    ax[1].invert_xaxis()
    ax[1].axhline(0, color="k", lw=0.6)
    ax[1].set(xlabel="true Pr(T > t)", ylabel="(tailt − true) / true", title="signed relative error by the true tail")
    ax[1].legend(fontsize=7)
    decades = [k for k in range(len(ps)) if abs(math.log10(ps[k]) - round(math.log10(ps[k]))) < 1e-9]
    sign_rows = ["| df | " + " | ".join("p = 1e%d" % round(math.log10(ps[k])) for k in decades) + " |",
                 "|---|" + "---|" * len(decades)]
    for d in df_lines:
        sign_rows.append("| %g | " % d + " | ".join("%+.3g%%" % (100 * signed[d][k]) for k in decades) + " |")
    img = rep.plot(fig, "tailt.png")

    k5 = [k for k in decades if round(math.log10(ps[k])) == -5][0]
    k8 = [k for k in decades if round(math.log10(ps[k])) == -8][0]
    rep.summary.append(("tailt", "absolute error up to %s as df → 4, %s for df in (5, 10], %s above df = 1000; "
                        "relative error %+.0f%% at df = 5, p = 1e-5 and %+.0f%% at df = 1000, p = 1e-8; tails below "
                        "1e-10 off by factors 10^%.0f to 10^%.0f (use tprob)"
                        % (g(band_worst[0], 2), g(band_worst[2], 2), g(band_worst[-1], 2),
                           100 * signed[5.0][k5], 100 * signed[1000.0][k8], min(ratio), max(ratio))))
    rep.sections.append("""## tailt

The upper tail Pr(T > t) of Student's t with df degrees of freedom, by a
closed rational approximation, against 0.5 · I_(df/(df + t²))(df/2, 1/2) from
mpmath at 50 digits, on {n} points: t from 0.1 to 100, df from 4 + 1e-6 to
1e6. scipy's `stats.t.sf` and Octave's `betainc` on the same points.

{img}

Its absolute error by df band (the worst over every t):

{rows}

- The approximation is an absolute one: within {w10} for df in (5, 10],
  below 1e-5 above df = 10, and worst as df → 4, where it reaches {w4}. At
  df ≤ 4 it gives 99999.99, not a probability.
- Small tails are not resolved. The signed relative error by the true tail
  p (right panel; t placed where p falls):

{sign_rows}

  The approximation falls like t^-40, the true tail like t^-df, so further
  down the result is off by orders of magnitude: between 10^{rmin} and
  10^{rmax} times the true tail for tails between 1e-300 and 1e-10 on the
  grid (too large for df above 40, too small below). Use `tprob` (below)
  when a small tail matters.
- scipy stays within {sci} absolute; Octave's `betainc` within {oct}, its
  error growing with df.
""".format(n=len(T), img=img, rows="\n".join(rows), sign_rows="\n".join("  " + r for r in sign_rows), w4=g(band_worst[0], 2), w10=g(band_worst[2], 2), sci=g(max(e_sci), 2),
           oct=g(max(e_oct), 2) if e_oct is not None else "–", rmin="%.0f" % min(ratio),
           rmax="%.0f" % max(ratio)))


# ---------------------------------------------------------------- frontfactor

def front_mp(a, b, x):
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    return mp.exp(a * mp.log(x) + b * mp.log1p(-x) - (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)))


def frontfactor(rep, ours, octave):
    a = np.logspace(0, 9, 46)
    rows = [(v, v, 0.5) for v in a]
    ref = [front_mp(*r) for r in rows]
    e_ours = rel_err(ours.scalar("frontfactor", rows), ref)
    half = np.full_like(a, 0.5)
    e_sci = rel_err(np.exp(a * np.log(half) + a * np.log1p(-half) - sc.betaln(a, a)), ref)

    rng = np.random.default_rng(7)
    ra, rb = 10 ** rng.uniform(-1, 6, 400), 10 ** rng.uniform(-1, 6, 400)
    rx = ra / (ra + rb) * rng.uniform(0.5, 1.5, 400)
    rx = np.clip(rx, 1e-6, 1 - 1e-6)
    rrows = list(zip(ra, rb, rx))
    rref = [front_mp(*r) for r in rrows]
    # Points whose true value lies outside the normal doubles measure nothing.
    inside = [mp.mpf(2) ** -1022 <= v <= mp.mpf(2) ** 1024 for v in rref]
    outside = len(rrows) - sum(inside)
    rrows = [r for r, k in zip(rrows, inside) if k]
    rref = [v for v, k in zip(rref, inside) if k]
    ra = np.array([r[0] for r in rrows]); rb = np.array([r[1] for r in rrows])
    re_ours = rel_err(ours.scalar("frontfactor", rrows), rref)

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    ax[0].loglog(a, floor_zero(e_ours), ".-", label="frontfactor")
    ax[0].loglog(a, floor_zero(e_sci), ".-", label="scipy: exp(a ln x + b log1p(−x) − betaln)")
    e_oct = None
    if octave:
        e_oct = rel_err(octave.columns("R = exp(A(:,1).*log(A(:,3)) + A(:,2).*log(1 - A(:,3)) - betaln(A(:,1), A(:,2)));",
                                       [a, a, half]), ref)
        ax[0].loglog(a, floor_zero(e_oct), ".--", label="Octave: exp(... − betaln)")
    ax[0].set(xlabel="a = b", ylabel="relative error", title="x = 1/2")
    ax[0].legend(fontsize=7)
    ax[1].scatter(np.maximum(ra, rb), floor_zero(re_ours), s=6)
    ax[1].set(xscale="log", yscale="log", xlabel="max(a, b)", ylabel="relative error",
              title="%d random (a, b, x) near the peak x = a/(a + b)" % len(rrows))
    img = rep.plot(fig, "frontfactor.png")

    def decades(errs):
        return {int(round(math.log10(v))): e for v, e in zip(a, errs) if abs(math.log10(v) - round(math.log10(v))) < 1e-9}

    at, at_sci = decades(e_ours), decades(e_sci)
    at_oct = decades(e_oct) if e_oct is not None else None
    small_ab = max(e for r, e in zip(rrows, re_ours) if max(r[0], r[1]) < 100)
    rep.summary.append(("frontfactor", "relative error %s at a = b = 1e3, %s at 1e5, %s at 1e7, %s at 1e9"
                        % (g(at[3]), g(at[5]), g(at[7]), g(at[9]))))
    rep.sections.append("""## frontfactor

x^a (1 − x)^b / B(a, b) from three log-gamma values, against the same
expression evaluated by mpmath at 50 digits. As peers, the same expression
through scipy's `betaln` and Octave's `betaln` (neither offers the front
factor itself).

{img}

- At x = 1/2 and a = b its relative error is {e3} at 1e3 and {e5} at 1e5,
  then grows in proportion to a and b: {e7} at 1e7 and {e9} at 1e9. The
  exponent is a difference of log-gamma values each of size a ln a, rounded
  to about 1e-16 of that; exp turns the absolute error of the exponent into
  the same relative error of the result. Up to about 1e5 the absolute error
  of lanczoslog (up to 2e-10) dominates instead.
- On the random points with a, b below 100 the relative error is at most
  {small}. Of the 400 random points drawn near the peak, {outside} have a
  true value outside the normal doubles (up to about 1e1500 for shapes near
  1e6) and are left out of the right panel.
- The peers lose accuracy the same way, for the same reason: scipy
  {s7} at 1e7 and {s9} at 1e9{octave_part}.
""".format(img=img, outside=outside, e3=g(at[3]), e5=g(at[5]), e7=g(at[7]), e9=g(at[9]), small=g(small_ab), s7=g(at_sci[7]),
           s9=g(at_sci[9]), octave_part=", Octave %s and %s" % (g(at_oct[7]), g(at_oct[9])) if at_oct else ""))


# ---------------------------------------------------------------- contfrac

def cf_mp(a, b, x):
    """The fraction by modified Lentz at 50 digits, to 1e-40."""
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    tiny, tol = mp.mpf(10) ** -300, mp.mpf(10) ** -40
    d = 1 - (a + b) * x / (a + 1)
    d = 1 / (d if d != 0 else tiny)
    c, f, m = mp.mpf(1), d, 0
    while True:
        m += 1
        for al in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                   -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 + al * d
            d = d if d != 0 else tiny
            c = 1 + al / c
            c = c if c != 0 else tiny
            d = 1 / d
            delta = d * c
            f *= delta
        if abs(delta - 1) < tol:
            return f


def cf_steps(a, b, x, limit=1 << 22):
    """Steps the binary64 evaluation takes, replayed here to count them."""
    floor = float.fromhex("0x1.ffffffffffffep-971")

    def fl(v):
        return floor if abs(v) < floor else v

    qab, qap, qam = a + b, a + 1.0, a - 1.0
    d = 1.0 / fl(1.0 - ((qab * x) / qap))
    c = 1.0
    for m in range(1, limit + 1):
        dm = float(m)
        m2 = 2.0 * dm
        al = ((dm * (b - dm)) * x) / ((qam + m2) * (a + m2))
        d = 1.0 / fl(1.0 + al * d)
        c = fl(1.0 + al / c)
        al = -(((a + dm) * (qab + dm)) * x) / ((a + m2) * (qap + m2))
        d = 1.0 / fl(1.0 + al * d)
        c = fl(1.0 + al / c)
        if abs(d * c - 1.0) <= DBL_EPS:
            return m
    return None


def incbeta_mp(a, b, x):
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    if x < (a + 1) / (a + b + 2):
        return front_mp(a, b, x) * cf_mp(a, b, x) / a
    return 1 - front_mp(b, a, 1 - x) * cf_mp(b, a, 1 - x) / b


def contfrac(rep, ours, octave):
    # The fraction alone at x = 1/2, a = b, where it has a closed form.
    a = np.logspace(0, 15, 31)
    ref = [mp.mpf(v) * mp.beta(mp.mpf(v), mp.mpf(v)) * mp.power(2, 2 * mp.mpf(v) - 1) for v in a]
    e_cf = rel_err(ours.scalar("contfrac", [(v, v, 0.5) for v in a]), ref)
    steps = []
    for k in range(0, 16):
        v = 10.0 ** k
        steps.append((v, cf_steps(v, v, math.nextafter(0.5, 0))))
    steps_uneq = [(10.0 ** k, 10.0 ** (k - 1), cf_steps(10.0 ** k, 10.0 ** (k - 1),
                                                        math.nextafter((10.0 ** k + 1) / (1.1 * 10.0 ** k + 2), 0)))
                  for k in (5, 10, 15)]

    # I_x through both forms, across x, for a few shapes.
    shapes = [(2.0, 3.0), (10.0, 20.0), (200.0, 100.0), (1e4, 1e4)]
    fig, ax = plt.subplots(1, 3, figsize=(15, 4))
    ax[0].loglog(a, floor_zero(e_cf), ".-")
    ax[0].set(xlabel="a = b", ylabel="relative error of F", title="contfrac(a, a, 1/2) against a B(a, a) 2^(2a−1)")
    ax[1].loglog([s[0] for s in steps], [s[1] for s in steps], ".-", label="a = b, x just below 1/2")
    ax[1].loglog(a, 4.4 * a ** (1 / 3), ":", label="4.4 a^(1/3)")
    ax[1].axhline(1 << 22, color="r", lw=0.8, label="step limit 2^22")
    ax[1].set(xlabel="a = b", ylabel="steps to converge", title="steps below the switch point")
    ax[1].legend(fontsize=8)
    worst_direct_ok, worst_sym_ok, worst_sci, worst_oct = 0.0, 0.0, 0.0, 0.0
    direct_above = []
    for i, (sa, sb) in enumerate(shapes):
        sw = (sa + 1) / (sa + sb + 2)
        xs = np.linspace(0.002, 0.998, 250)
        if sa > 1000:
            xs = np.linspace(sw - 0.05, sw + 0.05, 250)
        refI = [incbeta_mp(sa, sb, x) for x in xs]
        ff = ours.scalar("frontfactor", [(sa, sb, x) for x in xs])
        cf = ours.scalar("contfrac", [(sa, sb, x) for x in xs])
        ffs = ours.scalar("frontfactor", [(sb, sa, 1 - x) for x in xs])
        cfs = ours.scalar("contfrac", [(sb, sa, 1 - x) for x in xs])
        direct = ff * cf / sa
        sym = 1 - ffs * cfs / sb
        ours_I = np.where(xs < sw, direct, sym)
        e_d, e_s, e_o = rel_err(direct, refI), rel_err(sym, refI), rel_err(ours_I, refI)
        below = xs < sw
        # Points whose I_x or 1 - I_x leaves the double range say nothing about the method.
        usable = np.array([mp.mpf("1e-300") < r < 1 - mp.mpf("1e-300") for r in refI])
        e_d, e_s, e_o = [np.where(usable, e_, 0.0) for e_ in (e_d, e_s, e_o)]
        worst_direct_ok = max(worst_direct_ok, max(e_d[below]))
        worst_sym_ok = max(worst_sym_ok, max(e_s[~below]))
        direct_above.append(np.median(e_d[~below]))
        e_sci = np.where(usable, rel_err(sc.betainc(sa, sb, xs), refI), 0.0)
        worst_sci = max(worst_sci, max(e_sci))
        line, = ax[2].semilogy(xs / sw, floor_zero(e_o), lw=1, label="a=%g, b=%g" % (sa, sb))
        ax[2].semilogy(xs[~below] / sw, floor_zero(e_d[~below]), lw=0.6, ls=":", color=line.get_color())
        if octave:
            e_oc = rel_err(octave.columns("R = betainc(A(:,1), A(:,2), A(:,3));",
                                          [xs, np.full_like(xs, sa), np.full_like(xs, sb)]), refI)
            e_oc = np.where(usable, e_oc, 0.0)
            worst_oct = max(worst_oct, max(e_oc))
    ax[2].axvline(1, color="k", lw=0.8)
    ax[2].plot([], [], color="gray", lw=1, label="as advised (symmetry above 1)")
    ax[2].plot([], [], color="gray", lw=0.6, ls=":", label="direct form above 1")
    ax[2].set(xlabel="x / switch point", ylabel="relative error of I_x", title="I_x = frontfactor × contfrac / a")
    ax[2].legend(fontsize=7)
    img = rep.plot(fig, "contfrac.png")

    big = {k: e for k, e in zip(range(0, 31), e_cf)}
    step_rows = ["| a = b | steps |", "|---|---|"] + ["| %s | %d |" % (g(v), s) for v, s in steps]
    step_rows += ["| a = %s, b = %s | %d |" % (g(x1), g(x2), s) for x1, x2, s in steps_uneq]
    rep.summary.append(("contfrac", "F within %s relative for a = b ≤ 1e6 at x = 1/2, %s at 1e10, %s at 1e15; "
                        "%d steps at a = b = 1e15 (limit 2^22 = 4194304, then NaN)"
                        % (g(max(e_cf[:13])), g(e_cf[20]), g(e_cf[30]), steps[-1][1])))
    rep.summary.append(("I_x = frontfactor × contfrac / a", "valid for x < (a + 1)/(a + b + 2): worst %s relative on "
                        "the shapes below; above it use 1 − I_(1−x)(b, a) (worst %s); scipy `betainc` %s"
                        % (g(worst_direct_ok), g(worst_sym_ok), g(worst_sci))))
    rep.sections.append("""## contfrac and the incomplete beta function

The continued fraction F of the regularized incomplete beta function by the
modified Lentz method. References: at x = 1/2 and a = b, where
I_(1/2)(a, a) = 1/2 gives F = a B(a, a) 2^(2a − 1) in closed form (mpmath at
50 digits), and elsewhere the fraction evaluated by mpmath at 50 digits to
1e-40. I_x(a, b) itself against that reference, with scipy's `betainc` and
Octave's `betainc` on the same points.

{img}

- The fraction runs until its step factor is within 2^-52 of 1. Below the
  switch point x < (a + 1)/(a + b + 2) the steps needed grow like the cube
  root of the shapes, about 4.4 · max(a, b)^(1/3), most for a = b just below
  the switch point (middle panel, and the table below for x one unit below
  it). A scan of x at 25 points per decade below the switch point found at
  most a sixth more: 140 steps at a = b = 1e4, 2538 at 1e8, 50123 at 1e12
  and 436617 at 1e15. The limit is 2^22 = 4194304 steps, about ten times
  what a = b = 1e15 needs; a fraction that has not converged by then gives
  NaN, as does any NaN input. Running out the limit takes some tens of
  milliseconds.

{steps}

- F's relative error grows with the steps taken, each rounding a little:
  within {e6} for a = b ≤ 1e6, {e10} at 1e10, {e15} at 1e15.
- **Where I_x = frontfactor × contfrac / a is valid**: for x below the switch
  point (a + 1)/(a + b + 2). There the fraction converges quickly and the
  product is as accurate as the front factor (worst {wd} relative on these
  shapes; the front factor's loss for large a and b comes on top).
- **Above the switch point** use the symmetry I_x(a, b) = 1 − I_(1−x)(b, a),
  that is 1 − frontfactor(b, a, 1 − x) × contfrac(b, a, 1 − x) / b (worst
  {ws} relative here). The direct form above the switch point (dotted lines)
  still converges for the small shapes but for the larger ones gives values
  far off: its median relative error there is {da} for the four shapes
  (in the order of the legend).
- scipy's `betainc` is within {sci} on the same points{octave_part}.
""".format(img=img, steps="\n".join(step_rows), e6=g(max(e_cf[:13])), e10=g(big[20]), e15=g(big[30]),
           wd=g(worst_direct_ok), ws=g(worst_sym_ok), da=", ".join(g(v) for v in direct_above), sci=g(worst_sci),
           octave_part=(", Octave's within %s" % g(worst_oct)) if octave else ""))


# ---------------------------------------------------------------- Fisher's z

def fisher(rep, ours, octave):
    r = np.concatenate([np.logspace(-17, -0.01, 160), 1 - np.logspace(-1, -15.5, 60)])
    ref = [mp.atanh(mp.mpf(v)) for v in r]
    z_ours = ours.scalar("rsignif", [(v, 10.0, 0.0) for v in r], slot=1)
    e_ours = rel_err(z_ours, ref)
    e_np = rel_err(np.arctanh(r), ref)
    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    small, near1 = r < 0.5, r >= 0.5
    e_oct = rel_err(octave.columns("R = atanh(A(:,1));", [r]), ref) if octave else None
    for k, (m, xs, xl) in enumerate([(small, r, "r"), (near1, 1 - r, "1 − r")]):
        ax[k].loglog(xs[m], floor_zero(e_ours[m]), ".", ms=3, label="rsignif z (tiny = 0)")
        ax[k].loglog(xs[m], floor_zero(e_np[m]), ".", ms=3, label="numpy arctanh")
        if e_oct is not None:
            ax[k].loglog(xs[m], floor_zero(e_oct[m]), "x", ms=3, label="Octave atanh")
        ax[k].set(xlabel=xl, ylabel="relative error of z")
        ax[k].legend(fontsize=8)
    ax[0].set(title="Fisher's z for small r")
    ax[1].set(title="Fisher's z for r near 1")
    img = rep.plot(fig, "fisher_z.png")

    def worst_near(v):
        m = (r >= v / 3) & (r <= v * 3)
        return max(e_ours[m])

    near_one = max(e for v, e in zip(r, e_ours) if v > 0.5)
    zero_below = max(v for v, zv in zip(r, z_ours) if zv == 0)
    peers_worst = max(max(e_np), max(e_oct) if octave else 0)
    rep.summary.append(("Fisher's z (pairstat, rsignif)", "relative error about 1e-16/|r|: %s near |r| = 1e-8, "
                        "%s near 1e-12; a few units of 1e-16 for |r| above 0.01"
                        % (g(worst_near(1e-8)), g(worst_near(1e-12)))))
    rep.sections.append("""## Fisher's z

z = ln(((1 + r) + g) / ((1 − r) + g)) / 2 as `pairstat` (g = 1e-20) and
`rsignif` (g = its third input, 0 here) form it, against mpmath's `atanh` at
50 digits; numpy's `arctanh` and Octave's `atanh` on the same points.

{img}

- 1 + r and 1 − r are rounded before the logarithm sees them, which costs
  about 1e-16 absolute; z is about r for small r, so the relative error is
  about 1e-16/|r|: {e8} near |r| = 1e-8, {e12} near 1e-12, and z is 0 up
  to |r| = {zb} on this grid (1 + r and 1 − r both round to 1). Below
  |r| ≈ 1e-8 the relative error exceeds 1e-8. numpy and Octave stay within
  {pw} relative throughout.
- For |r| above 1/2, up to 1 − 3e-16, the relative error is at most {n1}:
  1 − r is exact there and z is large.
- The guard g of pairstat only matters at r = ±1 exactly, where it keeps z
  finite (about ±23.37).
""".format(img=img, e8=g(worst_near(1e-8)), e12=g(worst_near(1e-12)), n1=g(near_one), zb=g(zero_below),
           pw=g(peers_worst)))


# ---------------------------------------------------------------- pairstat

def pearson_mp(x, y):
    n = len(x)
    X, Y = [mp.mpf(v) for v in x], [mp.mpf(v) for v in y]
    mx, my = mp.fsum(X) / n, mp.fsum(Y) / n
    dx, dy = [v - mx for v in X], [v - my for v in Y]
    return mp.fsum(a * b for a, b in zip(dx, dy)) / mp.sqrt(mp.fsum(a * a for a in dx) * mp.fsum(b * b for b in dy))


def vec(v):
    return "[" + " ".join(lit(e) for e in v) + "]"


def pairstat(rep, ours, octave):
    # NumAcc-style: a large offset with small deviations of one decimal digit.
    n = 1001
    p = np.array([0.2] + [0.1 if i % 2 else 0.3 for i in range(1, n)])
    q = np.array([0.1 * ((7 * i) % 5) + 0.05 * (i % 3) for i in range(n)])
    offsets = 10.0 ** np.arange(0, 15)
    e = {"pairstat": [], "numpy corrcoef": [], "scipy pearsonr": [], "Octave corr": []}
    for off in offsets:
        x, y = off + p, off + 2 * q
        ref = pearson_mp(x, y)
        r_ours = ours.run(["pairstat(%s, %s, %d)" % (vec(x), vec(y), n - 2)])[0][0][0]
        e["pairstat"].append(rel_err([r_ours], [ref])[0])
        e["numpy corrcoef"].append(rel_err([np.corrcoef(x, y)[0, 1]], [ref])[0])
        e["scipy pearsonr"].append(rel_err([st.pearsonr(x, y)[0]], [ref])[0])
        if octave:
            e["Octave corr"].append(rel_err(octave.columns("R = corr(A(:,1), A(:,2));", [x, y]), [ref])[0])
    if not octave:
        del e["Octave corr"]

    # Random data, growing length.
    rng = np.random.default_rng(3)
    lengths = [10, 30, 100, 300, 1000, 3000]
    e_len = []
    for m in lengths:
        x = rng.normal(5, 2, m)
        y = 0.5 * x + rng.normal(0, 1, m)
        ref = pearson_mp(x, y)
        r_ours = ours.run(["pairstat(%s, %s, %d)" % (vec(x), vec(y), m - 2)])[0][0][0]
        e_len.append((rel_err([r_ours], [ref])[0], rel_err([np.corrcoef(x, y)[0, 1]], [ref])[0]))

    # Overflow: the squares of the centred values leave the double range.
    scales = 10.0 ** np.arange(150, 160)
    base = np.array([1.0, 2, 3, 4])
    one = [o[0][0] for o in ours.run(["pairstat(%s, [1 3 2 4], 2)" % vec(s * base) for s in scales])]
    both = [o[0][0] for o in ours.run(["pairstat(%s, %s, 2)" % (vec(s * base), vec(s * np.array([1.0, 3, 2, 4])))
                                       for s in scales])]
    first_one = next((s, v) for s, v in zip(scales, one) if not abs(v - 0.8) < 1e-12)
    first_both = next((s, v) for s, v in zip(scales, both) if not abs(v - 0.8) < 1e-12)

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    for k, v in e.items():
        ax[0].loglog(offsets, floor_zero(v), ".-" if k == "pairstat" else ".--", label=k)
    ax[0].set(xlabel="offset", ylabel="relative error of r", title="offset + deviations of 0.1, n = 1001")
    ax[0].legend(fontsize=8)
    ax[1].loglog(lengths, floor_zero([a for a, _ in e_len]), ".-", label="pairstat")
    ax[1].loglog(lengths, floor_zero([b for _, b in e_len]), ".--", label="numpy corrcoef")
    ax[1].set(xlabel="n", ylabel="relative error of r", title="normal data, r ≈ 0.7")
    ax[1].legend(fontsize=8)
    img = rep.plot(fig, "pairstat.png")

    rows = ["| offset | " + " | ".join(e) + " |", "|---|" + "---|" * len(e)]
    for i, off in enumerate(offsets):
        if i % 2 == 0:
            rows.append("| %s | " % g(off) + " | ".join(g(v[i]) for v in e.values()) + " |")
    rep.summary.append(("pairstat", "r within %s relative on ordinary data; on large-offset data %s at offset 1e6, "
                        "%s at 1e8, %s at 1e10 (numpy %s); r = 0 or NaN once the centred squares overflow, "
                        "from about 1.3e154/√n" % (g(max(a for a, _ in e_len)), g(e["pairstat"][6]), g(e["pairstat"][8]),
                                         g(e["pairstat"][10]), g(e["numpy corrcoef"][10]))))
    rep.sections.append("""## pairstat

Pearson's r against the same quantity formed by mpmath at 50 digits from the
exact binary values of the data; numpy's `corrcoef`, scipy's `pearsonr` and
Octave's `corr` on the same data.

{img}

- Large offsets. In the style of the certified NumAcc series, x is a large
  constant offset plus deviations 0.2, 0.1, 0.3, 0.1, 0.3, … and y the same
  offset plus another pattern of tenths, n = 1001. The means are formed
  first, so the sums of squares see only the deviations; what is lost is the
  rounding of the data themselves and of the single-accumulator mean, which
  grows with the offset:

{rows}

  The mean from one accumulator is off by some δ; every centred value then
  carries the same −δ, and r is off by about (δ/s)² for a spread s. From an
  offset of about 1e8 on that passes numpy's pairwise sums ({np8} at 1e8
  against {ps8}); Octave's `corr` loses the same as pairstat. At 1e14 the
  tenths are below the spacing of the doubles and no method keeps r.
- On ordinary normal data r is within {ordinary} relative at every length
  tried (n = 10 … 3000); numpy within {ordinary_np}.
- Overflow: once the sum of the squared centred values passes the largest
  double (1.8e308), for centred values of magnitude about 1.3e154/√n and
  above, Sxx or Syy is +Inf. When only one series is that large, r comes out
  as 0, a wrong value that looks valid: x = s · (1, 2, 3, 4) against
  y = (1, 3, 2, 4) gives r = {one_v} from s = {one_s} on, where r is 0.8.
  When both are, r, z and t are {both_v} (from s = {both_s} on for
  y = s · (1, 3, 2, 4)). Scale such data down first. The sums of the data
  overflow only near 1.8e308/n.
- r is kept within [−1, 1]: rounding can carry it a unit or two past ±1 for
  nearly collinear data, and it is clamped before z and t are formed, so
  they stay finite (z = ±23.37 at r = ±1 through the guard). A series whose
  elements all equal the first has that element as its mean exactly, so a
  constant series gives r = z = t = 0. The guard 1e-20 is added to a
  standard deviation only when it is exactly 0, so r does not depend on the
  scale of the data.
- pairstats gives every entry the bits of pairstat on the rows that entry
  used, so the limits above hold pair by pair: with `'Rows', 'all'` (the
  default) all n rows, a NaN spreading to its column's row and column; with
  `'complete'` the rows without NaN in any column; with `'pairwise'` the rows
  where both columns of the pair are present, each pair with its own means
  (a series constant on those rows has that value as its mean). Inf is data,
  and gives NaN through Inf − Inf. A pair of fewer than 3 rows under
  `'complete'` or `'pairwise'` is NaN. P has the accuracy of tprob at each
  entry's T and df (df = rows used − 2 when left out).
""".format(img=img, rows="\n".join(rows), one_s=g(first_one[0]), one_v=lit(first_one[1]),
           both_s=g(first_both[0]), both_v=lit(first_both[1]), np8=g(e["numpy corrcoef"][8]),
           ps8=g(e["pairstat"][8]), ordinary=g(max(a for a, _ in e_len)), ordinary_np=g(max(b for _, b in e_len))))


# ---------------------------------------------------------------- ibeta, tprob

import sys  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "reference"))
import beta_t_grid  # noqa: E402  (the exact values of the committed grids)


def stats_row(label, m, errs, goal=None):
    """| label | points | worst and median of each error column |."""
    cells = ["%s | %d" % (label, int(m.sum()))]
    for e in errs:
        if e is None:
            cells.append("– | –")
            continue
        v = e[m]
        cells.append("%s | %s" % (g(np.max(v)) if len(v) else "–", g(np.median(v)) if len(v) else "–"))
    return "| " + " | ".join(cells) + " |"


def error_table(first, regions, errs, names):
    head = "| %s | points | " % first + " | ".join("%s worst | %s median" % (n, n) for n in names) + " |"
    rule = "|---|---|" + "---|---|" * len(names)
    return "\n".join([head, rule] + [stats_row(lab, m, errs) for lab, m in regions])


def ibeta(rep, ours, octave):
    rng = __import__("random").Random(7)
    pts = beta_t_grid.beta_points(rng, 4000)
    X = np.array([p[0] for p in pts]); A = np.array([p[1] for p in pts]); B = np.array([p[2] for p in pts])
    exact = [beta_t_grid.pair(mp.mpf(x), 1 - mp.mpf(x), mp.mpf(a), mp.mpf(b)) for x, a, b in pts]
    I = [e[0] for e in exact]; J = [e[1] for e in exact]
    got = ours.elementwise("ibeta", [X, A, B])
    sci = sc.betainc(A, B, X)
    octv = octave.columns("R = betainc(A(:,1), A(:,2), A(:,3));", [X, A, B]) if octave else None
    keep = np.array([v >= mp.mpf("1e-300") for v in I])
    # 1 - I from a double I carries the complement only down to about 1e-16;
    # it is measured where it is the smaller half and at least 1e-8.
    keepc = np.array([w >= mp.mpf("1e-8") and w < v for v, w in zip(I, J)])
    e_o, e_s = rel_err(got, I), rel_err(sci, I)
    e_v = rel_err(octv, I) if octv is not None else None
    c_o, c_s = rel_err([float(1 - mp.mpf(v)) for v in got], J), rel_err([float(1 - mp.mpf(v)) for v in sci], J)
    c_v = rel_err([float(1 - mp.mpf(v)) for v in octv], J) if octv is not None else None
    lo = np.minimum(A, B)
    hi = np.maximum(A, B)
    regions = [("a, b ≥ 10", keep & (lo >= 10)), ("one shape < 10", keep & (lo < 10) & (hi >= 10)),
               ("a, b < 10", keep & (hi < 10)), ("a or b < 0.1", keep & (lo < 0.1)), ("all", keep)]
    cregions = [(lab, m & keepc) for lab, m in
                [("a, b ≥ 10", lo >= 10), ("one shape < 10", (lo < 10) & (hi >= 10)), ("a, b < 10", hi < 10),
                 ("all", np.ones_like(keep))]]
    names = ["ibeta", "scipy", "Octave"]
    table = error_table("region (I ≥ 1e-300)", regions, [e_o, e_s, e_v], names)
    ctable = error_table("region (1 − I ≥ 1e-8, the smaller)", cregions, [c_o, c_s, c_v], names)
    over = keep & (e_o > 1e-13)
    worse = keep & (e_o > 10 * np.maximum(e_s, DBL_EPS / 2))
    past = X >= (A + 1) / (A + B + 2)
    # Where I is still 1 minus the larger half: past the switch point with
    # b of 1 or more.
    known = past & (B >= 1) & np.array([v < w for v, w in zip(I, J)])
    known_worst = np.max(e_o[keep & known]) if (keep & known).any() else 0.0
    worse_big = (worse & (e_o > 1e-14)).sum()
    worse_big_known = (worse & (e_o > 1e-14) & known).sum()
    far = np.argsort(-np.where(keep, e_o, -1))[:5]
    worst_rows = ["| %s | %s | %s | %s | %s | %s |" % (g(X[i], 6), g(A[i], 4), g(B[i], 4), g(float(I[i]), 3),
                                                     g(e_o[i]), g(e_s[i])) for i in far]

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    lI = np.array([float(mp.log10(v)) if v > 0 else -400 for v in I])
    ax[0].scatter(lI[keep], floor_zero(e_s[keep]), s=4, alpha=0.5, label="scipy betainc")
    if e_v is not None:
        ax[0].scatter(lI[keep], floor_zero(e_v[keep]), s=4, alpha=0.5, marker="x", label="Octave betainc")
    ax[0].scatter(lI[keep], floor_zero(e_o[keep]), s=4, label="ibeta")
    ax[0].axhline(1e-13, color="k", lw=0.8, ls=":")
    ax[0].set(yscale="log", xlabel="log10 of the true I_x(a, b)", ylabel="relative error",
              title="%d random points, shapes 1e-3 to 1e7" % keep.sum())
    ax[0].legend(fontsize=7, markerscale=3)
    ax[1].scatter(lo[keep], floor_zero(e_o[keep]), s=4, c=np.log10(hi[keep]), cmap="viridis")
    ax[1].axhline(1e-13, color="k", lw=0.8, ls=":")
    ax[1].set(xscale="log", yscale="log", xlabel="min(a, b) (colour: log10 max(a, b))", ylabel="relative error of ibeta",
              title="ibeta by the smaller shape")
    img = rep.plot(fig, "ibeta.png")
    rep.summary.append(("ibeta", "relative error: median %s, worst %s where I ≥ 1e-300; %d of %d points above "
                        "1e-13; scipy worst %s, Octave %s"
                        % (g(np.median(e_o[keep])), g(np.max(e_o[keep])), over.sum(), keep.sum(),
                           g(np.max(e_s[keep])), g(np.max(e_v[keep])) if e_v is not None else "–")))
    rep.sections.append("""## ibeta

The regularized incomplete beta function I_x(a, b), elementwise, on {n}
random points (`tests/reference/beta_t_grid.py`, its `beta_points` with
another seed): a and b log-uniform in [1e-3, 1e7], x uniform, log-uniform
near 0, near 1, and within 40 spreads of a/(a + b). The truth is mpmath at
50 digits (the continued fraction of I_x in high precision, checked against
mpmath's `betainc` where that converges). Peers on the same points: scipy's
`betainc` and Octave's `betainc`. Points whose true value is below 1e-300
are left out ({dropped} of them).

{img}

Relative error of I by region:

{table}

The complement 1 − I, where it is the smaller half, taken as 1 minus each
function's result (what a caller can form from I alone; below about 1e-8 a
double near 1 no longer carries it, so those points are left out):

{ctable}

- {over} of {n} points exceed 1e-13. Past the switch point
  x = (a + 1)/(a + b + 2) ibeta forms I as 1 − I_(1−x)(b, a), except where
  that would be 1 minus a value near 1: with b below 1, up to x = 0.95 it
  sums the series of I_x(a, b) itself (positive terms), and beyond it forms
  I = 1 − T0 (1 + b S), T0 = (1 − x)^b Γ(a + b)/(Γ(a) Γ(1 + b)) and S a
  short series in 1 − x, with 1 − T0 as expm1 of a logarithm that holds none
  of the large terms b ln(1 − x) and ln Γ(a + b) − ln Γ(a) that cancel for a
  large a. With b of 1 or more the smaller half is still 1 minus the larger
  ({known_n} points here), but the ratio of the two stays below about 8
  there: worst {known_worst} on this sample.
- {worse} points exceed 10 times scipy's error; {worse_big} of them by more
  than 1e-14 ({worse_big_known} of those where I is 1 minus the larger
  half); the others stay below 1e-14 where scipy's error is smaller still.
- Everywhere else the error stays near 1e-16 typically and below a few
  1e-15, also where the value falls toward 1e-300 and for shapes up to 1e7:
  the front factor x^a (1 − x)^b / B(a, b) is formed without the
  cancellation of a ln x + b ln(1 − x) − ln B(a, b) (Stirling's series for
  shapes from 10, its exponent a L(x/x0 − 1) + b L(y/y0 − 1) summed in pairs
  of doubles, L(u) = ln(1 + u) − u). scipy loses up to {sci_big} for large
  shapes; Octave up to {oct_big}.
- The largest errors of ibeta:

| x | a | b | I | ibeta | scipy |
|---|---|---|---|---|---|
{worst_rows}
""".format(n=keep.sum(), dropped=len(pts) - keep.sum(), img=img, table=table, ctable=ctable, over=over.sum(),
           known_n=(keep & known).sum(), known_worst=g(known_worst), worse=worse.sum(), worse_big=worse_big, worse_big_known=worse_big_known, sci_big=g(np.max(e_s[keep & (lo >= 10)])),
           oct_big=g(np.max(e_v[keep & (lo >= 10)])) if e_v is not None else "–", worst_rows="\n".join(worst_rows)))


def tprob(rep, ours, octave):
    rng = __import__("random").Random(8)
    pts = beta_t_grid.t_points(rng, 3000)
    T = np.array([p[0] for p in pts]); D = np.array([p[1] for p in pts])
    exact = [beta_t_grid.tprob(t, d) for t, d in pts]
    got = ours.elementwise("tprob", [T, D])
    sci = sc.stdtr(D, -T)
    octv, peer = None, "–"
    if octave:
        statistics_package(octave)
        try:
            octv = octave.columns("pkg load statistics; R = tcdf(-A(:,1), A(:,2));", [T, D])
            peer = "`tcdf` (statistics package)"
        except subprocess.CalledProcessError:
            octv = octave.columns("R = 0.5 * betainc(A(:,2) ./ (A(:,2) + A(:,1).^2), A(:,2) / 2, 0.5);"
                                  " R(A(:,1) < 0) = 1 - R(A(:,1) < 0);", [T, D])
            peer = "`betainc`"
    keep = np.array([v >= mp.mpf("1e-300") for v in exact])
    e_o, e_s = rel_err(got, exact), rel_err(sci, exact)
    e_v = rel_err(octv, exact) if octv is not None else None
    bands = [(0.1, 1), (1, 10), (10, 1e3), (1e3, 1e6), (1e6, 1e9)]
    regions = [("(%s, %s]" % (g(a), g(b)), keep & (D > a) & (D <= b)) for a, b in bands]
    regions += [("Inf", keep & np.isinf(D)), ("all", keep)]
    lP = np.array([float(mp.log10(v)) if v > 0 else -400 for v in exact])
    deep = keep & (lP < -100)
    # A peer's 0 or 1 where the tail is a normal double: a lost value, not an error size.
    sci_lost = keep & (e_s == 1.0)
    oct_nan = keep & np.isnan(octv) if octv is not None else np.zeros_like(keep)
    oct_lost = keep & (e_v == 1.0) if e_v is not None else np.zeros_like(keep)
    table = error_table("df (P ≥ 1e-300)", regions, [e_o, e_s, e_v], ["tprob", "scipy", "Octave"])

    fig, ax = plt.subplots(1, 2, figsize=(11, 4))
    ax[0].scatter(lP[keep], floor_zero(e_s[keep]), s=4, alpha=0.5, label="scipy stdtr(df, −t)")
    if e_v is not None:
        ax[0].scatter(lP[keep], floor_zero(e_v[keep]), s=4, alpha=0.5, marker="x", label="Octave " + peer.strip("`").split("`")[0])
    ax[0].scatter(lP[keep], floor_zero(e_o[keep]), s=4, label="tprob")
    ax[0].axhline(1e-13, color="k", lw=0.8, ls=":")
    ax[0].set(yscale="log", xlabel="log10 of the true Pr(T > t)", ylabel="relative error",
              title="%d random (t, df)" % keep.sum())
    ax[0].legend(fontsize=7, markerscale=3)
    dplot = np.where(np.isinf(D), 1e10, D)
    ax[1].scatter(dplot[keep], floor_zero(e_o[keep]), s=4)
    ax[1].axhline(1e-13, color="k", lw=0.8, ls=":")
    ax[1].set(xscale="log", yscale="log", xlabel="df (Inf drawn at 1e10)", ylabel="relative error of tprob",
              title="tprob by df")
    img = rep.plot(fig, "tprob.png")
    rep.summary.append(("tprob", "relative error: median %s, worst %s where Pr(T > t) ≥ 1e-300 (df 0.1 to 1e9 and Inf, "
                        "|t| to 1e300); scipy worst %s" % (g(np.median(e_o[keep])), g(np.max(e_o[keep])),
                                                          g(np.max(e_s[keep])))))
    rep.sections.append("""## tprob

The upper tail Pr(T > t) of Student's t, elementwise, on {n} random points
(`tests/reference/beta_t_grid.py`, its `t_points` with another seed): df
log-uniform in [0.1, 1e9] and one point in ten at df = Inf, |t| from 1e-12
to 30 and, for df below 3, up to 1e300, a third of them negative. The truth
is I_x(df/2, 1/2)/2 with x = df/(df + t²) formed exactly, in mpmath at 50
digits (erfc for df = Inf). Peers: scipy's `stdtr(df, −t)` and Octave's
{peer}.

{img}

Relative error by df:

{table}

- tprob stays within {worst} everywhere, {deep_worst} on the {deep} points
  whose tail is below 1e-100. Neither t near 0 nor a large df goes through
  a rounded x = df/(df + t²): ln x, ln(1 − x) and a − (a + b) x come from
  t²/df (or df/t²) formed as an exact pair, so 1/2 − Pr(T > t) keeps its
  digits for t near 0 and the tail its digits at df = 1e9.
- scipy gives 0 on {sci_lost} points whose tail lies between 1e-300
  and 10^{sci_hi} (|t| from {sci_t} up), and is within
  {sci} elsewhere. Octave gives NaN on {oct_nan} points ({oct_nan_inf} of them
  at df = Inf) and 0 on {oct_lost}; elsewhere it is within {oct}.
""".format(n=keep.sum(), peer=peer, img=img, table=table, worst=g(np.max(e_o[keep])), deep=deep.sum(),
           deep_worst=g(np.max(e_o[deep])) if deep.any() else "–",
           sci_lost=sci_lost.sum(), sci_hi="%.0f" % max(lP[sci_lost]) if sci_lost.any() else "–",
           sci_t=g(min(abs(T[sci_lost])), 2) if sci_lost.any() else "–", sci=g(np.max(e_s[keep & ~sci_lost])),
           oct_nan=oct_nan.sum(), oct_nan_inf=(oct_nan & np.isinf(D)).sum(), oct_lost=oct_lost.sum(),
           oct=g(np.max(e_v[keep & ~oct_nan & ~oct_lost])) if e_v is not None else "–"))


# ---------------------------------------------------------------- main

def statistics_package(octave):
    """Octave's statistics package, the peer of tprob's section (tcdf): installed
    from Debian's octave-statistics where it is missing and this may install."""
    if octave.run("pkg load statistics").returncode == 0:
        return
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print("installing octave-statistics", flush=True)
        subprocess.run(["apt-get", "install", "-y", "-q", "octave-statistics"], capture_output=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mexhost", required=True)
    ap.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--octave", default=shutil.which("octave-cli"))
    ap.add_argument("--only", help="comma-separated sections, for a trial run (the report then holds only those)")
    args = ap.parse_args()
    ours, octave = Ours(args.mexhost), Octave(args.octave)
    rep = Report(args.out)
    parts = (lanczoslog, tailt, frontfactor, contfrac, ibeta, tprob, fisher, pairstat)
    if args.only:
        parts = [p for p in parts if p.__name__ in args.only.split(",")]
    for part in parts:
        print("measuring", part.__name__, flush=True)
        part(rep, ours, octave)
    peers = "mpmath %s, numpy %s, scipy %s%s" % (mp.__version__, np.__version__, scipy.__version__,
                                                 (", Octave " + octave.version()) if octave else "")
    text = ["# Accuracy of the plug-ins", "",
            "Every plug-in measured against high-precision references (%s). "
            "Regenerate with `make accuracy`; the script is `docs/make_accuracy.py`." % peers, "",
            "## Summary", "", "| plug-in | accuracy and limits |", "|---|---|"]
    text += ["| %s | %s |" % row for row in rep.summary]
    text += [""] + rep.sections
    with open(os.path.join(args.out, "accuracy.md"), "w") as f:
        f.write("\n".join(text))
    print("wrote", os.path.join(args.out, "accuracy.md"))


if __name__ == "__main__":
    main()
