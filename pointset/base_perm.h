// The permutation rows of bitrevOrder, created through the host.
#pragma once

#include <cstdint>

#include "mexgate.h"

// A new 1-by-b real double row: 0 .. b-1 in bit-reversal order within
// k = bitLength(b - 1) bits (modulo 2^64, so base 0 has k = 64 and a 1-by-0
// row). Written block by block from its first 512 values, with no bit
// reversal per value.
mxArray* buildBasePerm(uint64_t b);

// Whether the real double data of `stored` hold at least b values below b
// (double comparison; NaN is never below). Stops at the b-th such value;
// reads nothing for b = 0.
bool holdsBaseValues(uint64_t b, const mxArray* stored);

// A new 1-by-b real double row: the first b values of `stored` below b,
// unchanged and in stored order. Needs holdsBaseValues(b, stored).
mxArray* filterBasePerm(uint64_t b, const mxArray* stored);
