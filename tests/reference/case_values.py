#!/usr/bin/env python3
"""Expected bits of the case-table rows whose results go through log, exp or
pow, computed independently of the plug-ins: each basic operation is a
Python float operation (IEEE double, round to nearest, in the written
order), and each log, exp and pow is the exact value from mpmath at 300 bits
rounded once to the nearest double.

    python3 tests/reference/case_values.py          # check the tables
    python3 tests/reference/case_values.py --write  # rewrite the hex values

Only the values written as hex (0x...) are computed; decimals such as 0.5 or
NaN are left as they stand. Rows this script does not know are skipped.
"""
import math
import os
import re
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


# --- the plug-ins in the written order ------------------------------------

LG_SERIES = [76.18009172947146, -86.50532032941678, 24.01409824083091,
             -1.231739572450155, 0.001208650973866179, -5.395239384953e-06]
LG_C0 = 1.000000000190015
# One unit above the double nearest sqrt(2 pi).
LG_SCALE = float.fromhex("0x1.40d931ff62706p+1")


def lanczoslog(x):
    s = LG_SERIES[0] / (x + 1.0)
    for j in range(2, 7):
        s = s + LG_SERIES[j - 1] / (x + float(j))
    ser = s + LG_C0
    q = (ser * LG_SCALE) / x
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
    return cr_log(p / q) * 0.5


def rsignif(r, df, tiny):
    q = (1.0 - r) + tiny
    p = (1.0 + r) + tiny
    return [r * cr_pow(df / (q * p), 0.5), fisher_z(r, tiny)]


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
    h = 1.0 / df
    a = []
    for c0, c1, c2, c3, c4, p, q in TAIL_ROWS:
        n = c0 + h * (c1 + h * (c2 + h * (c3 + h * c4)))
        d = 1.0 - h * (p - h * q)
        a.append(n / d)
    b = 1.0 + u * (a[0] + u * (a[1] + u * (a[2] + u * (a[3] + u * a[4]))))
    p = 0.5 * cr_pow(b, -8.0)
    return [1.0 - p if t < 0.0 else p]


PAIRSTAT_GUARD = 1e-20

# --- the tables -------------------------------------------------------------

CALL = re.compile(r"^(?:\[[^\]]*\]\s*=\s*)?(\w+)\((.*)\)$")
VALUE = re.compile(r"0x[0-9a-fA-F]{16}(?:~[0-9]+)?|-?[0-9][0-9.e+-]*~[0-9.e+-]+")


def first_element(arg):
    arg = arg.strip()
    if arg.startswith("["):
        arg = re.split(r"[\s;,\]]+", arg[1:].strip())[0]
    return float(arg.replace("Inf", "inf").replace("NaN", "nan"))


def split_args(text):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch == "[":
            depth += 1
        elif ch == "]":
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
    import struct
    return "0x%016x" % struct.unpack("<Q", struct.pack("<d", v))[0]


def parse_double(tok):
    if tok.startswith("0x"):
        import struct
        return struct.unpack("<d", struct.pack("<Q", int(tok[2:18], 16)))[0]
    return float(tok.split("~")[0].replace("Inf", "inf").replace("NaN", "nan"))


def outputs_of(name, args, expect):
    if name == "pairstat":
        # z from the r the row states; r and t do not go through log or pow
        slot = re.match(r"1x3\[(\S+) (\S+) (\S+)\]", expect)
        if not slot:
            return None
        r = parse_double(slot.group(1))
        return {1: fisher_z(r, PAIRSTAT_GUARD)}
    fn = {"lanczoslog": lanczoslog, "frontfactor": frontfactor,
          "rsignif": rsignif, "tailt": tailt}.get(name)
    if fn is None:
        return None
    try:
        vals = [first_element(a) for a in args]
        res = fn(*vals)
    except (ValueError, TypeError, ZeroDivisionError):
        return None
    return dict(enumerate(res))


def process(path, write):
    lines = open(path).read().split("\n")
    changed = 0
    mismatches = 0
    for n, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 2 or fields[1].startswith(("error:", "id:")):
            continue
        m = CALL.match(fields[0].strip())
        if not m:
            continue
        want = outputs_of(m.group(1), split_args(m.group(2)), fields[1])
        if want is None:
            continue
        # the values in slot order: one per 1x1 slot, or the elements of one 1x3
        tokens = re.findall(r"\[([^\]]*)\]", fields[1])
        elems = " ".join(tokens).split()
        new_elems = []
        for i, tok in enumerate(elems):
            if i in want and VALUE.fullmatch(tok):
                exact = hexbits(want[i])
                if tok != exact:
                    if tok.split("~")[0].lower() != exact:
                        mismatches += 1
                        print("%s:%d: slot %d: table %s, computed %s" % (
                            os.path.basename(path), n + 1, i + 1, tok, exact))
                    tok = exact
                    changed += 1
            new_elems.append(tok)
        if write and changed:
            it = iter(new_elems)
            def fill(match):
                count = len(match.group(1).split())
                return "[" + " ".join(next(it) for _ in range(count)) + "]"
            fields[1] = re.sub(r"\[([^\]]*)\]", fill, fields[1])
            lines[n] = "\t".join(fields)
    if write:
        open(path, "w").write("\n".join(lines))
    return changed, mismatches


def main():
    write = "--write" in sys.argv
    total_changed = total_bad = 0
    for name in ["lanczoslog", "frontfactor", "rsignif", "tailt", "pairstat"]:
        c, b = process(os.path.join(CASES, name + ".tsv"), write)
        total_changed += c
        total_bad += b
    print("values to change: %d, of which %d differ beyond the last bit's allowance" % (total_changed, total_bad))
    return 1 if (total_changed and not write) else 0


if __name__ == "__main__":
    sys.exit(main())
