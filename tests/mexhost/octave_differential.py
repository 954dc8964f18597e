#!/usr/bin/env python3
"""mexhost against GNU Octave, bit for bit, on seeded random expressions.

The expressions are those mexhost evaluates itself: number, char and logical
literals, brackets, ranges, the class conversions, + and -, unary minus,
transposes, subscripts of a variable, numel and size. Each item is one CALL
to mexhost ("v = A; B", or just "B") and one try/catch line in an Octave
script; the two must give the same class, size and element bits, or both
fail. The only differences allowed are those in octave_differences.tsv whose
handling is "masked"; the others there are kept out of the generator.

usage: octave_differential.py MEXHOST OCTAVE_CLI DIFFERENCES_TSV [--seed N] [--count N]
"""
import argparse
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile

INTS = ["int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"]
FLOATS = ["double", "single"]
CASTS = FLOATS + INTS + ["logical"]
SIZE = {"double": 8, "single": 4, "int8": 1, "uint8": 1, "int16": 2, "uint16": 2, "int32": 4, "uint32": 4,
        "int64": 8, "uint64": 8, "logical": 1, "char": 2}

# Doubles whose decimal text is exact or correctly rounded the same way by
# both readers; integers past 2^53 only where the double is the integer.
NUMBERS = ["0", "1", "2", "3", "7", "10", "0.5", "0.25", "0.1", "0.3", "2.5", "3.5", "123.456", "1e-20",
           "1e-5", "1e16", "1e300", "1e308", "1.7976931348623157e308", "4.9406564584124654e-324",
           "2.2250738585072014e-308", "9007199254740992", "4611686018427387904", "9223372036854775808",
           "18446744073709551616", "127", "128", "255", "256", "32767", "65535", "2147483647", "4294967295",
           "16777217", "0.49999999999999994", "Inf", "NaN", "1e400", "1e-400"]
CHARS = ["'a'", "'ab'", "'xyz'", "''", "'A1'"]


class Expr:
    def __init__(self, text, cls, m, n, nan=False):
        self.text, self.cls, self.m, self.n, self.nan = text, cls, m, n, nan


def result_class(a, b):
    """The class of a + b, or None when the two cannot be combined."""
    if a in INTS and b in INTS:
        return a if a == b else None
    if a in INTS:
        return a
    if b in INTS:
        return b
    return "single" if "single" in (a, b) else "double"


def may_tie(e):
    """Whether a floating-point operand may hold a half (x.5) or build one:
    64-bit integers round such ties differently in Octave (see
    octave_differences.tsv). In double, from quarters or eighths, or from a
    literal next to one (0.49999999999999994 + 1 is 1.5); where single takes
    part, from any literal that is not whole, since single rounds it or a sum
    of such to a half (single(0.49999999999999994) is 0.5)."""
    if e.cls in INTS:
        return False
    in_single = "single" in e.text
    for literal in re.findall(r"(?<![\w.])\d*\.\d+(?:e[-+]?\d+)?", e.text):
        f = float(literal) % 1
        if f == 0:
            continue
        if in_single or (0 < round(f * 8) < 8 and abs(f * 8 - round(f * 8)) <= 1e-9):
            return True
    return False


class Generator:
    def __init__(self, rng):
        self.r = rng

    def number(self):
        t = self.r.choice(NUMBERS)
        if self.r.random() < 0.2:
            t = "-" + t
        return Expr(t, "double", 1, 1, "NaN" in t)

    def literal(self, m, n):
        """A double m x n bracket literal (zeros for an empty shape)."""
        if m == 0 or n == 0:
            return Expr("zeros(%d, %d)" % (m, n), "double", m, n)
        rows = [", ".join(self.number().text for _ in range(n)) for _ in range(m)]
        text = "[" + "; ".join(rows) + "]"
        return Expr(text, "double", m, n, "NaN" in text)

    def shaped(self, m, n, cls, depth):
        """An expression of class cls and size m x n."""
        if cls == "char":
            if m == 1 and n >= 1:
                return Expr("'" + "".join(self.r.choice("abcXYZ019") for _ in range(n)) + "'", "char", 1, n)
            return Expr("('" + "".join(self.r.choice("abc") for _ in range(m)) + "')'", "char", m, 1) \
                if n == 1 and m >= 1 else None
        if depth > 0 and self.r.random() < 0.4:
            a = self.shaped(m, n, cls, depth - 1)
            if a is not None and self.r.random() < 0.5 and cls not in ("logical", "char"):
                return Expr("-" + self.paren(a), cls, m, n, a.nan)
            if a is not None:
                b = self.shaped(n, m, cls, depth - 1)
                if b is not None:
                    return Expr(self.paren(b) + self.r.choice(["'", ".'"]), cls, m, n, b.nan)
        if cls == "logical":
            return Expr("logical(" + self.zero_one(m, n) + ")", "logical", m, n)
        base = self.literal(m, n)
        if cls == "double":
            return base
        if cls in INTS and cls.endswith("64") and base.nan:
            base = Expr(base.text.replace("NaN", "0"), "double", m, n)
        return Expr(cls + "(" + base.text + ")", cls, m, n, cls in FLOATS and base.nan)

    def zero_one(self, m, n):
        if m == 0 or n == 0:
            return "zeros(%d, %d)" % (m, n)
        return "[" + "; ".join(", ".join(self.r.choice("01") for _ in range(n)) for _ in range(m)) + "]"

    @staticmethod
    def paren(e):
        return "(" + e.text + ")"

    def range_expr(self):
        r = self.r
        kind = r.random()
        if kind < 0.15:
            # ends equal past 2^53 or near the largest double
            x = r.choice(["1e16", "-1e16", "4e16", "1e308", "-1e308", "1.7976931348623157e308"])
            step = r.choice(["-7", "7", "-9", "1e307", "1"])
            text = "%s:%s:%s" % (x, step, x) if r.random() < 0.7 else "%s:%s" % (x, x)
            return Expr(text, "double", 1, 1)
        if kind < 0.25:
            text = r.choice(["1e308:1e307:1.2e308", "1:NaN", "NaN:3", "1:0.5:NaN",
                             "1:Inf:5", "5:-Inf:1", "3:1", "1:0:3"])
            count = {"1e308:1e307:1.2e308": 3, "3:1": 0, "1:0:3": 0}.get(text, 1)
            return Expr(text, "double", 1, count, "NaN" in text)
        # exact elements: multiples of a quarter, small
        q = r.choice([1, 1, 4])
        a = r.randint(-12, 12) / q
        d = r.choice([1, 2, 3, -1, -2]) / q
        b = a + d * r.randint(-1, 6) + r.choice([0, 0, 0.1])
        count = max(0, math.floor((b - a) / d + 1e-9) + 1)
        text = "%r:%r:%r" % (a, d, b) if r.random() < 0.7 or d != 1 else "%r:%r" % (a, b)
        return Expr(text, "double", 1, count)

    def expr(self, depth):
        r = self.r
        if depth <= 0 or r.random() < 0.2:
            k = r.random()
            if k < 0.45:
                return self.number()
            if k < 0.6:
                t = r.choice(CHARS)
                return Expr(t, "char", 0 if t == "''" else 1, len(t) - 2)
            if k < 0.7:
                return Expr(r.choice(["true", "false"]), "logical", 1, 1)
            if k < 0.8:
                return Expr("[]", "double", 0, 0)
            return self.literal(r.randint(1, 3), r.randint(1, 3))
        k = r.random()
        if k < 0.15:
            return self.range_expr()
        if k < 0.3:
            a = self.expr(depth - 1)
            cls = r.choice(CASTS)
            if cls in ("int64", "uint64") and a.nan:
                return a
            return Expr(cls + "(" + a.text + ")", cls, a.m, a.n, a.nan and cls in FLOATS)
        if k < 0.4:
            a = self.expr(depth - 1)
            cls = "double" if a.cls in ("logical", "char") else a.cls
            return Expr("-" + self.paren(a), cls, a.m, a.n, a.nan)
        if k < 0.5:
            a = self.expr(depth - 1)
            return Expr(self.paren(a) + r.choice(["'", ".'"]), a.cls, a.n, a.m, a.nan)
        if k < 0.75:
            a = self.expr(depth - 1)
            if r.random() < 0.5:
                m, n = a.m, a.n
            else:
                m, n = 1, 1
            b = self.shaped(m, n, r.choice(CASTS + ["char", "double", "double"]), depth - 1) or self.number()
            if r.random() < 0.5:
                a, b = b, a
            cls = result_class(a.cls, b.cls)
            if cls is None:
                return Expr(self.paren(a) + " + " + self.paren(b), "error", 0, 0)
            if cls in ("int64", "uint64") and (a.nan or b.nan or may_tie(a) or may_tie(b)):
                return a
            if a.m * a.n == 1:
                m, n = b.m, b.n
            elif b.m * b.n == 1 or (a.m, a.n) == (b.m, b.n):
                m, n = a.m, a.n
            else:
                return Expr(self.paren(a) + " - " + self.paren(b), "error", 0, 0)
            return Expr(self.paren(a) + r.choice([" + ", " - "]) + self.paren(b), cls, m, n, a.nan or b.nan)
        if k < 0.85:
            a = self.expr(depth - 1)
            if r.random() < 0.3:
                return Expr("numel(" + a.text + ")", "double", 1, 1)
            if r.random() < 0.5:
                return Expr("size(" + a.text + ")", "double", 1, 2)
            return Expr("size(%s, %d)" % (a.text, r.randint(1, 3)), "double", 1, 1)
        # brackets of one class
        a = self.expr(depth - 1)
        if a.cls == "error":
            return a
        if r.random() < 0.5:
            b = self.shaped(a.m, r.randint(0, 2), a.cls, depth - 1)
            if b is None or (a.m == 0 and a.n == 0):
                return a
            return Expr("[" + a.text + ", " + b.text + "]", a.cls, a.m, a.n + b.n, a.nan or b.nan)
        b = self.shaped(r.randint(0, 2), a.n, a.cls, depth - 1)
        if b is None or (a.m == 0 and a.n == 0):
            return a
        return Expr("[" + a.text + "; " + b.text + "]", a.cls, a.m + b.m, a.n, a.nan or b.nan)

    def subscript(self, v):
        """A subscript of the variable v (an Expr for its value)."""
        r = self.r
        count = v.m * v.n
        k = r.random()
        if k < 0.25:
            return "v(%d)" % r.randint(0, count + 1)
        if k < 0.35:
            return r.choice(["v(end)", "v(end-1:end)", "v(:)", "v(:)'", "v([])", "v(1.5)", "v(:, end)",
                             "v(end, :)", "v(end:-1:1)", "v(:, :)"])
        if k < 0.6:
            i = r.choice([":", str(r.randint(1, max(1, v.m) + (1 if r.random() < 0.1 else 0))), "end"])
            j = r.choice([":", str(r.randint(1, max(1, v.n) + (1 if r.random() < 0.1 else 0))), "end",
                          "[1 1]"])
            return "v(%s, %s)" % (i, j)
        if k < 0.75:
            mask = ", ".join(r.choice(["true", "false"]) for _ in range(r.randint(0, count + 1)))
            return "v([%s])" % mask
        if k < 0.85:
            return "v([%s])" % ", ".join(str(r.randint(1, max(1, count))) for _ in range(r.randint(1, 4)))
        return r.choice(["-v(1)", "v(1) + 1", "numel(v(:))", "size(v(1, :))", "v(end) - v(1)"])

    def item(self):
        """One test item: (setup or None, expression)."""
        v = self.expr(self.r.randint(1, 4))
        if self.r.random() < 0.35 and v.cls != "error":
            return ("v = " + v.text + ";", self.subscript(v))
        return (None, v.text)


OCTAVE_PRELUDE = r"""1;
function shown(i, r)
  if islogical(r), b = uint8(r); elseif ischar(r), b = uint16(r); else, b = r; end
  printf('%d|%s|%d %d|%s\n', i, class(r), size(r, 1), size(r, 2), sprintf('%02x', typecast(b(:)', 'uint8')));
end
"""


def run_octave(octave, items, folder):
    lines = [OCTAVE_PRELUDE]
    for i, (setup, e) in enumerate(items):
        lines.append("try, %s r = %s; shown(%d, r); catch, printf('%d|error\\n'); end" % (setup or "", e, i, i))
    script = os.path.join(folder, "items.m")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([octave, "--no-gui", "--norc", "--no-history", "--quiet", script],
                         capture_output=True, text=True, timeout=300)
    got = {}
    for line in out.stdout.splitlines():
        parts = line.split("|")
        if len(parts) == 2 and parts[1] == "error":
            got[int(parts[0])] = None
        elif len(parts) == 4:
            cls = parts[1]
            m, n = (int(x) for x in parts[2].split())
            raw, width = parts[3], 2 * SIZE.get(cls, 8)
            # little-endian bytes per element, as hex digits most significant first
            elements = [raw[k:k + width] for k in range(0, len(raw), width)]
            got[int(parts[0])] = (cls, m, n, ["".join(reversed([e[j:j + 2] for j in range(0, width, 2)]))
                                              for e in elements])
    if len(got) != len(items):
        sys.exit("octave gave %d results for %d items; stderr:\n%s" % (len(got), len(items), out.stderr[-2000:]))
    return got


def run_mexhost(mexhost, items):
    calls = [(setup + " " if setup else "") + e for setup, e in items]
    out = subprocess.run([mexhost, "--json", "--"] + calls, capture_output=True, text=True, timeout=300)
    if out.returncode == 2:
        sys.exit("mexhost refused the items (syntax or usage):\n" + out.stderr[-2000:])
    docs = [json.loads(line) for line in out.stdout.splitlines()]
    if len(docs) != len(items):
        sys.exit("mexhost gave %d documents for %d items (exit status %d)" % (len(docs), len(items), out.returncode))
    got = {}
    for i, d in enumerate(docs):
        if d["error"] is not None:
            got[i] = None
        else:
            o = d["outputs"][0]
            got[i] = (o["class"], o["size"][0], o["size"][1], o["hex"])
    return got


def is_nan(cls, h):
    if cls == "double":
        b = int(h, 16)
        return (b >> 52) & 0x7FF == 0x7FF and b & ((1 << 52) - 1) != 0
    if cls == "single":
        b = int(h, 16)
        return (b >> 23) & 0xFF == 0xFF and b & ((1 << 23) - 1) != 0
    return False


def differences(ours, theirs, masked):
    """What differs between the two results, after the masked rules."""
    if ours is None or theirs is None:
        return None if ours is None and theirs is None else "one fails: mexhost %s, Octave %s" % (
            "fails" if ours is None else "returns", "fails" if theirs is None else "returns")
    if ours[:3] != theirs[:3]:
        return "class or size: mexhost %s %dx%d, Octave %s %dx%d" % (ours[:3] + theirs[:3])
    cls = ours[0]
    for k, (a, b) in enumerate(zip(ours[3], theirs[3])):
        if a == b:
            continue
        if "nan-sign" in masked and is_nan(cls, a) and is_nan(cls, b):
            continue
        return "element %d: mexhost %s, Octave %s" % (k + 1, a, b)
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mexhost")
    p.add_argument("octave")
    p.add_argument("differences")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--count", type=int, default=3000)
    a = p.parse_args()

    masked = set()
    with open(a.differences) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rule, handling = line.rstrip("\n").split("\t")[:2]
            if handling == "masked":
                masked.add(rule)

    g = Generator(random.Random(a.seed))
    items = [g.item() for _ in range(a.count)]
    with tempfile.TemporaryDirectory() as folder:
        theirs = run_octave(a.octave, items, folder)
    ours = run_mexhost(a.mexhost, items)
    failed = 0
    both_fail = sum(1 for i in range(len(items)) if ours[i] is None and theirs[i] is None)
    for i, (setup, e) in enumerate(items):
        d = differences(ours[i], theirs[i], masked)
        if d:
            failed += 1
            if failed <= 30:
                print("differs: %s%s\n  %s" % (setup + " " if setup else "", e, d))
    print("octave differential, seed %d: %d expressions, %d differ, %d fail in both" %
          (a.seed, len(items), failed, both_fail))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
