#!/usr/bin/env python3
"""Expected values of the case-table rows of pairstat, pairstats, tailt,
lanczoslog, frontfactor, contfrac, rsignif, ibeta and tprob, computed
independently of the plug-ins. For all but the last two:
each basic operation is a Python float operation (IEEE double, round to
nearest, in the written order), each square root is Python's correctly
rounded math.sqrt, and each log, exp and pow is the exact value from mpmath
at 300 bits rounded once to the nearest double.

    python3 tests/reference/case_values.py          # check the tables
    python3 tests/reference/case_values.py --write  # rewrite the hex values

Every value of a row that returns is checked: a bit pattern (0x...) must be
the computed double, a decimal such as 0.5 or -1 must equal it, NaN must be
NaN. --write rewrites bit patterns only.

ibeta and tprob are not fixed to a written order that this script could
follow; their rows hold the exact value (mpmath's betainc at 60 digits)
as DECIMAL~TOL: DECIMAL must be the double nearest that value and TOL at
most 1e-13 of it (the accuracy the functions promise); an exact decimal
(0, 1, 0.5) must be the value itself. Every plug-in but pairstat and
pairstats works element by element: a row repeats a scalar argument, and its
values are each output's elements in turn. A returning row of these
plug-ins that this script cannot compute (arguments other than literal
numbers and matrices) is an error: every value in these tables comes from
here. Rows that end in an error are not looked at.
"""
import math
import os
import re
import struct
import sys

from mpmath import mp, mpf
import mpmath

mp.prec = 300
CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases")


def to_double(v):
    """The nearest double to the mpf v, ties to even, subnormals included."""
    if mpmath.isnan(v):
        return math.nan
    if mpmath.isinf(v):
        return math.inf if v > 0 else -math.inf
    if v == 0:
        return 0.0
    sign, man, exp, bc = v._mpf_
    top = exp + bc - 1
    keep = 53 if top >= -1022 else 53 - (-1022 - top)
    shift = bc - keep
    if shift > 0:
        q, rest = man >> shift, man & ((1 << shift) - 1)
        half = 1 << (shift - 1)
        if rest > half or (rest == half and q & 1):
            q += 1
        exp += shift
    else:
        q = man
    try:
        r = math.ldexp(q, exp)
    except OverflowError:
        r = math.inf
    return -r if sign else r


def cr_log(x):
    if math.isnan(x) or x < 0:
        return math.nan
    if x == 0:
        return -math.inf
    if math.isinf(x):
        return x
    return to_double(mpmath.log(mpf(x)))


def cr_exp(x):
    if math.isnan(x):
        return x
    if math.isinf(x):
        return x if x > 0 else 0.0
    return to_double(mpmath.exp(mpf(x)))


def cr_pow(x, y):
    """pow for y = -8 and y = 0.5 with the special values of C99 Annex F."""
    if math.isnan(x):
        return x
    if y == 0.5:
        if x == 0:
            return 0.0
        if x == -math.inf or x == math.inf:
            return math.inf
        if x < 0:
            return math.nan
        return to_double(mpmath.sqrt(mpf(x)))
    assert y == -8.0
    if x == 0:
        return math.inf
    if math.isinf(x):
        return 0.0
    return to_double(mpf(x) ** -8)


def div(a, b):
    """a / b as IEEE division: a zero divisor gives a signed Inf or NaN."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


# --- the plug-ins in the written order ------------------------------------

LG_SERIES = [76.18009172947146, -86.50532032941678, 24.01409824083091,
             -1.231739572450155, 0.001208650973866179, -5.395239384953e-06]
LG_C0 = 1.000000000190015
# One unit above the double nearest sqrt(2 pi).
LG_SCALE = float.fromhex("0x1.40d931ff62706p+1")


def lanczoslog(x):
    s = div(LG_SERIES[0], x + 1.0)
    for j in range(2, 7):
        s = s + div(LG_SERIES[j - 1], x + float(j))
    ser = s + LG_C0
    q = div(ser * LG_SCALE, x)
    u = x + 5.5
    w = x + 0.5
    return [cr_log(q) + ((w * cr_log(u)) - u)]


def frontfactor(a, b, x):
    s = a + b
    d = (lanczoslog(s)[0] - lanczoslog(a)[0]) - lanczoslog(b)[0]
    e = (d + a * cr_log(x)) + b * cr_log(1.0 - x)
    return [cr_exp(e)]


def fisher_z(r, guard):
    p = (1.0 + r) + guard
    q = (1.0 - r) + guard
    return cr_log(div(p, q)) * 0.5


def rsignif(r, df, tiny):
    q = (1.0 - r) + tiny
    p = (1.0 + r) + tiny
    return [r * cr_pow(div(df, q * p), 0.5), fisher_z(r, tiny)]


TAIL_ROWS = [
    (0.09979441, -0.581821, 1.390993, -1.222452, 2.151185, 5.537409, 11.42343),
    (0.04431742, -0.2206018, -0.03317253, 5.679969, -12.96519, 5.166733, 13.49862),
    (0.009694901, -0.1408854, 1.88993, -12.75532, 25.77532, 4.233736, 14.3963),
    (-9.187228e-05, 0.03789901, -1.280346, 9.249528, -19.08115, 2.777816, 16.46132),
    (0.000579602, -0.02763334, 0.4517029, -2.657697, 5.127212, 0.5657187, 21.83269),
]


def tailt(t, df):
    if df <= 4.0:
        return [99999.99]
    u = abs(t)
    h = div(1.0, df)
    a = []
    for c0, c1, c2, c3, c4, p, q in TAIL_ROWS:
        n = c0 + h * (c1 + h * (c2 + h * (c3 + h * c4)))
        d = 1.0 - h * (p - h * q)
        a.append(div(n, d))
    b = 1.0 + u * (a[0] + u * (a[1] + u * (a[2] + u * (a[3] + u * a[4]))))
    p = 0.5 * cr_pow(b, -8.0)
    return [1.0 - p if t < 0.0 else p]


PAIRSTAT_GUARD = 1e-20


def ieee_sqrt(v):
    if math.isnan(v) or v < 0:
        return math.nan
    return math.sqrt(v)


def pairstat(x, y, df):
    """r, z and t of two series of one length, in the written order."""
    n = len(x)
    count = float(n)
    sumx = sumy = 0.0
    for i in range(n):
        sumx = sumx + x[i]
        sumy = sumy + y[i]
    # A series whose elements all have the first one's bits has it as mean.
    same = lambda v: all(hexbits(e) == hexbits(v[0]) for e in v)
    mx = x[0] if same(x) else div(sumx, count)
    my = y[0] if same(y) else div(sumy, count)
    sxx = syy = sxy = 0.0
    for i in range(n):
        dx = x[i] - mx
        dy = y[i] - my
        sxx = sxx + dx * dx
        syy = syy + dy * dy
        sxy = sxy + dx * dy
    sx = ieee_sqrt(div(sxx, count))
    sy = ieee_sqrt(div(syy, count))
    guarded = lambda v: v + PAIRSTAT_GUARD if v == 0.0 else v
    r = div(div(div(sxy, count), guarded(sx)), guarded(sy))
    # Clamped to [-1, 1]; a NaN stays (each comparison is false).
    r = -1.0 if r < -1.0 else r
    r = 1.0 if 1.0 < r else r
    p = (1.0 + r) + PAIRSTAT_GUARD
    q = (1.0 - r) + PAIRSTAT_GUARD
    return [r, fisher_z(r, PAIRSTAT_GUARD), ieee_sqrt(div(df, q * p)) * r]


def mid_ranks(x):
    """Rank 1 for the least; equal values share the mean of their ranks; a
    NaN makes every rank NaN."""
    if any(math.isnan(v) for v in x):
        return [math.nan] * len(x)
    return [(sum(1 for u in x if u < v) + 1 + sum(1 for u in x if u <= v)) / 2 for v in x]


def pair_counts(x, y):
    """Concordant, discordant, tied in x, tied in y, tied in both: pair by pair."""
    c = [0] * 5
    for i in range(len(x)):
        for j in range(i + 1, len(x)):
            dx, dy = x[i] - x[j], y[i] - y[j]
            c[4 if dx == 0 and dy == 0 else 2 if dx == 0 else 3 if dy == 0 else 0 if (dx > 0) == (dy > 0) else 1] += 1
    return c


def ties(x):
    groups = [x.count(v) for v in set(x)]
    return [sum(t * (t - 1) // 2 for t in groups), sum(t * (t - 1) * (2 * t + 5) for t in groups),
            sum(t * (t - 1) for t in groups), sum(t * (t - 1) * (t - 2) for t in groups)]


def inversions_cdf(n, m):
    """Pr(D <= m) for the inversions D of a random permutation of n, exact."""
    counts = [1]
    for k in range(2, n + 1):
        counts = [sum(counts[i - j] for j in range(k) if 0 <= i - j < len(counts)) for i in range(len(counts) + k - 1)]
    return mpf(sum(counts[:m + 1])) / math.factorial(n)


def kendall(x, y, tail="both"):
    """tau-b, its z, the normal score and the p-value of the tail; R and T in
    the plug-in's order in doubles, each checked against the exact value."""
    nan = [math.nan, math.nan, math.nan, mpf("nan")]
    if any(math.isnan(v) for v in x + y):
        return nan
    n = len(x)
    nc, nd, tx, ty, tb = pair_counts(x, y)
    n0 = n * (n - 1) // 2
    (px, vx, ax, bx), (py, vy, ay, by) = ties(x), ties(y)
    assert px == tx + tb and py == ty + tb
    if n0 == px or n0 == py:
        return nan
    s = nc - nd
    r = div(float(s), math.sqrt(float(n0 - px) * float(n0 - py)))
    exact_r = mpf(s) / mpmath.sqrt(mpf(n0 - px) * (n0 - py))
    assert abs(mpf(r) - exact_r) <= 2 * mpmath.mpf(2) ** (math.frexp(r)[1] - 53), (x, y, r)
    r = -1.0 if r < -1.0 else 1.0 if 1.0 < r else r
    dn = float(n)
    var = div(dn * (dn - 1.0) * (2.0 * dn + 5.0) - (float(vx) + float(vy)), 18.0) + div(float(ax) * float(ay), 2.0 * dn * (dn - 1.0))
    if n > 2:
        var = var + div(float(bx) * float(by), 9.0 * dn * (dn - 1.0) * (dn - 2.0))
    t = div(float(s), math.sqrt(var))
    exact_var = (mpf(n * (n - 1) * (2 * n + 5) - vx - vy) / 18 + mpf(ax * ay) / (2 * n * (n - 1))
                 + (mpf(bx * by) / (9 * n * (n - 1) * (n - 2)) if n > 2 else 0))
    assert abs(mpf(t) - s / mpmath.sqrt(exact_var)) <= 1e-15 * abs(t) + 1e-300, (x, y, t)
    if px == 0 and py == 0 and (n <= 33 or min(nd, n0 - nd) <= 1):
        # Few discordant pairs are the right tail (tau > 0).
        p = {"both": lambda: min(mpf(1), 2 * inversions_cdf(n, min(nd, n0 - nd))),
             "right": lambda: inversions_cdf(n, nd), "left": lambda: inversions_cdf(n, n0 - nd)}[tail]()
    else:
        q = lambda v: mpmath.erfc(mpf(v) / mpmath.sqrt(2)) / 2
        p = {"both": lambda: 2 * q(abs(t)), "right": lambda: q(t), "left": lambda: q(-t)}[tail]()
    return [r, fisher_z(r, PAIRSTAT_GUARD), t, p]


def pairstats(x, y, df, rows="all", tail="both", kind="pearson"):
    """R, Z, T, P and N of every pair of columns: pairstat on the rows the pair
    uses, entry by entry, each output in column-major order. x and y are lists
    of columns; df None is the default, rows used - 2. 'complete' drops every
    row with a NaN in x or y first, 'pairwise' keeps the rows where both
    columns are not NaN; under both a pair of fewer than 3 rows is NaN.
    Spearman: pairstat on the mid-ranks of those rows; Kendall: kendall() on
    them, df unused."""
    if rows == "complete":
        keep = [i for i in range(len(x[0])) if not any(math.isnan(c[i]) for c in x + y)]
        x = [[c[i] for i in keep] for c in x]
        y = [[c[i] for i in keep] for c in y]
    entries = []
    for b in y:
        for a in x:
            if rows == "pairwise":
                m = [i for i in range(len(a)) if not math.isnan(a[i]) and not math.isnan(b[i])]
            else:
                m = list(range(len(a)))
            d = len(m) - 2.0 if df is None else df
            xa, yb = [a[i] for i in m], [b[i] for i in m]
            if rows != "all" and len(m) < 3:
                row = [math.nan] * 3 + [mpf("nan")]
            elif kind == "kendall":
                row = kendall(xa, yb, tail)
            elif kind == "spearman":
                row = pairstat(mid_ranks(xa), mid_ranks(yb), d)
            else:
                row = pairstat(xa, yb, d)
            entries.append((row, d, float(len(m))))
    # P: the exact tail at each T, as ibeta's and tprob's values
    tails = {"both": lambda t, d: 2 * tprob_exact(abs(t), d), "right": tprob_exact,
             "left": lambda t, d: tprob_exact(-t, d)}
    p = [row[3] if kind == "kendall" else tails[tail](row[2], d) for row, d, _ in entries]
    return [row[k] for k in range(3) for row, _, _ in entries] + p + [k for _, _, k in entries]


CF_FLOOR = float.fromhex("0x1.ffffffffffffep-971")
CF_TOLERANCE = 2.0 ** -52
CF_MAX_STEPS = 1 << 22


def contfrac(a, b, x):
    """The modified Lentz fraction, step by step; NaN if it never converges."""
    floored = lambda v: CF_FLOOR if abs(v) < CF_FLOOR else v
    qab = a + b
    qap = a + 1.0
    qam = a - 1.0
    d = div(1.0, floored(1.0 - div(qab * x, qap)))
    c = 1.0
    f = d
    for m in range(1, CF_MAX_STEPS + 1):
        dm = float(m)
        m2 = float(2 * m)
        alpha = div((dm * (b - dm)) * x, (qam + m2) * (a + m2))
        d = floored(1.0 + alpha * d)
        c = floored(1.0 + div(alpha, c))
        d = div(1.0, d)
        f = (f * d) * c
        alpha = div(-(((a + dm) * (qab + dm)) * x), (a + m2) * (qap + m2))
        d = floored(1.0 + alpha * d)
        c = floored(1.0 + div(alpha, c))
        d = div(1.0, d)
        delta = d * c
        f = f * delta
        if abs(delta - 1.0) <= CF_TOLERANCE:
            return [f]
        if math.isnan(f):
            break
    return [math.nan]

def ibeta_exact(x, a, b):
    """I_x(a, b) at 60 digits as an mpf; NaN outside the domain."""
    if any(math.isnan(v) for v in (x, a, b)) or not (0 <= x <= 1 and a > 0 and b > 0):
        return mpf("nan")
    if math.isinf(a) or math.isinf(b):
        return mpf("nan") if math.isinf(a) and math.isinf(b) else mpf(0 if math.isinf(a) else 1)
    if x in (0.0, 1.0):
        return mpf(x)
    with mpmath.workdps(60):
        if x == 0.5 and a == b:
            return mpf(0.5)  # I_(1/2)(a, a) = 1/2 by symmetry, for any a
        import beta_t_grid  # sets mp.dps = 50 on import; workdps restores ours on exit
        mp.dps = 60
        huge = beta_t_grid.one_huge_shape(x, a, b)
        if huge is not None:
            return huge  # one shape huge: betainc does not converge
        if min(a, b) >= 1e6:
            # betainc's series does not converge at such shapes: the
            # continued fraction in 60-digit arithmetic (beta_t_grid.pair).
            return beta_t_grid.pair(mpf(x), 1 - mpf(x), mpf(a), mpf(b))[0]
        return mpmath.betainc(mpf(a), mpf(b), 0, mpf(x), regularized=True)


def tprob_exact(t, df):
    """Pr(T > t) at 60 digits: I_x(df/2, 1/2)/2 with x = df/(df + t^2) exactly."""
    if math.isnan(t) or math.isnan(df) or not df > 0:
        return mpf("nan")
    if t == 0:
        return mpf(0.5)
    if math.isinf(t):
        return mpf(0 if t > 0 else 1)
    # 1 - x = t^2/(df + t^2) must keep its 60 digits too: at df = 1e308 and
    # t = 1 it is 1e-308, so the digits of df/t^2 are added.
    dps = 60 + max(0, int(math.log10(df) - 2 * math.log10(abs(t)))) if math.isfinite(df) else 60
    with mpmath.workdps(dps):
        if math.isinf(df):
            p = mpmath.erfc(abs(mpf(t)) / mpmath.sqrt(2)) / 2
        else:
            s = mpf(t) ** 2
            p = mpmath.betainc(mpf(df) / 2, mpf(0.5), 0, mpf(df) / (mpf(df) + s), regularized=True) / 2
        return p if t > 0 else 1 - p


def elementwise(fn, vals):
    sizes = {len(v) for v in vals if len(v) != 1}
    if len(sizes) > 1:
        raise ValueError("sizes")
    n = sizes.pop() if sizes else 1
    return [fn(*[v[0] if len(v) == 1 else v[i] for v in vals]) for i in range(n)]


# --- the tables -------------------------------------------------------------

CALL = re.compile(r"^(?:\[[^\]]*\]\s*=\s*)?(\w+)\((.*)\)$")
HEX = re.compile(r"0x[0-9a-fA-F]{16}")
FUNCTIONS = {"pairstat": pairstat, "pairstats": pairstats, "tailt": tailt, "lanczoslog": lanczoslog,
             "frontfactor": frontfactor, "contfrac": contfrac, "rsignif": rsignif}
EXACT = {"ibeta": ibeta_exact, "tprob": tprob_exact}


def number(text):
    return float(text.replace("Inf", "inf").replace("NaN", "nan"))


def literal_rows(arg):
    """The rows of a literal scalar or matrix."""
    arg = arg.strip()
    if not arg.startswith("["):
        return [[number(arg)]]
    rows = [re.split(r"[\s,]+", r.strip()) for r in arg.strip("[]").split(";")]
    rows = [[number(e) for e in r if e] for r in rows]
    if any(len(r) != len(rows[0]) for r in rows):
        raise ValueError(arg)
    return rows


def elements(arg):
    """The elements of a literal scalar or matrix, in column-major order."""
    rows = literal_rows(arg)
    return [rows[i][j] for j in range(len(rows[0])) for i in range(len(rows))]


def columns(arg):
    rows = literal_rows(arg)
    return [[r[j] for r in rows] for j in range(len(rows[0]))]


def split_args(text):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "[({":
            depth += 1
        elif ch in "])}":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return parts


def hexbits(v):
    return "0x%016x" % struct.unpack("<Q", struct.pack("<d", v))[0]


def computed(name, args):
    """The values a call returns, in slot order and element order, or None."""
    if name in EXACT:
        try:
            return elementwise(EXACT[name], [elements(a) for a in args])
        except (ValueError, TypeError, IndexError):
            return None
    fn = FUNCTIONS.get(name)
    if fn is None:
        return None
    try:
        if name == "pairstats":
            # Name-value options: 'Rows' and 'Tail' change values, 'Threads' does not.
            opts = {}
            while len(args) >= 3 and args[-2].strip().startswith("'"):
                opts[args[-2].strip().strip("'").lower()] = args[-1].strip().strip("'").lower()
                args = args[:-2]
            x = columns(args[0])
            # The second input is df when a scalar or [], else Y.
            second = elements(args[1]) if len(args) >= 2 else []
            has_y = len(args) == 3 or (len(args) == 2 and len(second) > 1)
            y = columns(args[1]) if has_y else x
            df_arg = elements(args[-1]) if len(args) == 3 or (len(args) == 2 and not has_y) else []
            if len(args) not in (1, 2, 3) or len(x[0]) != len(y[0]):
                return None
            return fn(x, y, df_arg[0] if df_arg else None, opts.get("rows", "all"), opts.get("tail", "both"),
                      opts.get("type", "pearson"))
        vals = [elements(a) for a in args]
        if name == "pairstat":
            x, y, df = vals
            if len(x) != len(y):
                return None
            return fn(x, y, df[0])
        # Element by element, a scalar repeated; the values slot by slot.
        per_element = elementwise(fn, vals)
        return [e[k] for k in range(len(per_element[0])) for e in per_element]
    except (ValueError, TypeError, ZeroDivisionError, IndexError):
        return None


def same_value(token, v):
    if isinstance(v, mpf):
        # ibeta, tprob: the nearest double, within 1e-13 of the exact value
        if token == "NaN":
            return mpmath.isnan(v)
        head, _, tol = token.partition("~")
        if not tol:
            return number(head) == v
        return number(head) == to_double(v) and float(tol) <= 1e-13 * abs(float(v))
    if token == "NaN":
        return math.isnan(v)
    if HEX.fullmatch(token):
        return token.lower() == hexbits(v)
    return hexbits(number(token)) == hexbits(v)


def process(path, write):
    lines = open(path).read().split("\n")
    changed = problems = 0
    for n, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 2 or fields[1].startswith(("error:", "id:")):
            continue
        where = "%s:%d" % (os.path.basename(path), n + 1)
        m = CALL.match(fields[0].strip())
        want = computed(m.group(1), split_args(m.group(2))) if m else None
        if want is None:
            if HEX.search(fields[1]) or (m and (m.group(1) in FUNCTIONS or m.group(1) in EXACT)):
                problems += 1
                print("%s: a returning row this script does not compute" % where)
            continue
        slots = re.findall(r"\[([^\]]*)\]", fields[1])
        elems = " ".join(slots).split()
        if len(elems) > len(want):
            problems += 1
            print("%s: %d values in the table, %d computed" % (where, len(elems), len(want)))
            continue
        new_elems = []
        for i, tok in enumerate(elems):
            if not same_value(tok, want[i]):
                if isinstance(want[i], mpf):
                    problems += 1
                    print("%s: value %d: table %s, exact %s" % (where, i + 1, tok, mpmath.nstr(want[i], 20)))
                elif HEX.fullmatch(tok):
                    changed += 1
                    print("%s: value %d: table %s, computed %s" % (where, i + 1, tok, hexbits(want[i])))
                    tok = hexbits(want[i])
                else:
                    problems += 1
                    print("%s: value %d: table %s, computed %s (%r)" % (where, i + 1, tok, hexbits(want[i]), want[i]))
            new_elems.append(tok)
        if write:
            it = iter(new_elems)
            fields[1] = re.sub(r"\[([^\]]*)\]",
                               lambda s: "[" + " ".join(next(it) for _ in s.group(1).split()) + "]", fields[1])
            lines[n] = "\t".join(fields)
    if write:
        open(path, "w").write("\n".join(lines))
    return changed, problems


def expect(call):
    """The EXPECT field of a new row: bit patterns, exact values as DECIMAL~TOL."""
    m = CALL.match(call.strip())
    outs = int(m.group(0).count(",", 0, m.group(0).index("]")) + 1) if m.group(0).startswith("[") else 1
    vals = computed(m.group(1), split_args(m.group(2)))
    per = len(vals) // 5
    x = columns(split_args(m.group(2))[0])
    q = per // len(x)
    tokens = []
    for k in range(outs):
        chunk = vals[k * per:(k + 1) * per]
        text = []
        for v in chunk:
            if isinstance(v, mpf):
                if mpmath.isnan(v):
                    text.append("NaN")
                elif v in (0, 1):
                    text.append(str(int(v)))
                else:
                    text.append("%r~%.1e" % (to_double(v), 0.95e-13 * float(v)))
            else:
                text.append("NaN" if math.isnan(v) else hexbits(v) if v not in (0.0, 1.0, -1.0) or hexbits(v) == "0x8000000000000000" else "%d" % v)
        tokens.append("%dx%d[%s]" % (len(x), q, " ".join(text)))
    return " ".join(tokens)


def main():
    if sys.argv[1:2] == ["--row"]:
        print(expect(sys.argv[2]))
        return 0
    write = "--write" in sys.argv
    total_changed = total_problems = 0
    for name in sorted(list(FUNCTIONS) + list(EXACT)):
        c, p = process(os.path.join(CASES, name + ".tsv"), write)
        total_changed += c
        total_problems += p
    print("bit patterns that differ: %d%s; other problems: %d" % (
        total_changed, " (rewritten)" if write else "", total_problems))
    return 1 if total_problems or (total_changed and not write) else 0


if __name__ == "__main__":
    sys.exit(main())
