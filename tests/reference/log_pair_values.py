#!/usr/bin/env python3
"""Prints the rows of tests/crmath/crmath_double_double_test.cpp's table of
ln x as a pair: for each x, H = ln x rounded to the nearest double and
L = ln x - H rounded, with mpmath at 300 bits (Debian: python3-mpmath).

    python3 tests/reference/log_pair_values.py
"""
import struct

import mpmath

mpmath.mp.prec = 300

XS = [
    (2.0, "ln 2"),
    (0.5, "-ln 2"),
    (10.0, "ln 10"),
    (3.0, "ln 3"),
    (1e10, "a large argument"),
    (1e-300, "a small argument"),
    (5e-324, "the least subnormal"),
    (1.7976931348623157e308, "the largest double"),
    (0.9, "below 1"),
    (1.1, "above 1"),
    (0.7071067811865476, "near 1/sqrt 2"),
    (1.4142135623730951, "near sqrt 2, where the cells change"),
    (1 + 2**-52, "one unit above 1"),
    (1 - 2**-53, "one unit below 1"),
]


def hexbits(v):
    return "0x%016X" % struct.unpack("<Q", struct.pack("<d", v))[0]


for x, why in XS:
    exact = mpmath.log(mpmath.mpf(x))
    hi = float(exact)
    lo = float(exact - mpmath.mpf(hi))
    print('        {%s, 0x%s, 0x%s, "%s"},' % (float.hex(x), hexbits(hi)[2:], hexbits(lo)[2:], why))
