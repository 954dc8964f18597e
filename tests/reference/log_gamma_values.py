#!/usr/bin/env python3
"""Prints the rows of tests/probability/log_gamma_small_test.cpp's table of
ln Gamma(q) as a pair: for each q, H = ln Gamma(q) rounded to the nearest
double and L = ln Gamma(q) - H rounded, with mpmath at 300 bits (Debian:
python3-mpmath).

    python3 tests/reference/log_gamma_values.py
"""
import struct

import mpmath

mpmath.mp.prec = 300

QS = [
    (1.0, "ln Gamma(1) = 0, a root"),
    (2.0, "ln Gamma(2) = 0, a root"),
    (0.5, "ln(pi)/2"),
    (1.5, "a centre, h = 0"),
    (1 + 2**-52, "one unit above the root at 1"),
    (2 - 2**-52, "one unit below the root at 2"),
    (1.4616321449683622, "the minimum"),
    (1 + 1 / 32, "half-way between two centres"),
    (1 + 1 / 32 - 2**-52, "just below half-way"),
    (0.96875, "half-way below 1: the row of 1 + 31/32, h = 1/32"),
    (0.1, "a bench shape"),
    (2**-10, "where ln q is first taken to 2^-61"),
    (2**-10 - 2**-63, "the last one to 2^-70"),
    (1e-20, "a small shape"),
    (5e-324, "the least subnormal"),
    (3.3, "between the centres"),
    (7.123456789, "between the centres"),
    (9.999999999999998, "the last below the table's end"),
    (10.0, "Stirling's series from here on"),
    (14.5, "Stirling's series"),
    (19.999999999999996, "the largest a + b of two shapes below 10"),
]


def hexbits(v):
    return "0x%016X" % struct.unpack("<Q", struct.pack("<d", v))[0]


for q, why in QS:
    exact = mpmath.loggamma(mpmath.mpf(q))
    hi = float(exact)
    lo = float(exact - mpmath.mpf(hi))
    print('        {%s, 0x%s, 0x%s, "%s"},' % (float.hex(q), hexbits(hi)[2:], hexbits(lo)[2:], why))
