// Doubles carried as unevaluated pairs hi + lo, and the exact steps that
// make them: the error-free sum and product (Dekker, Knuth; no fused
// multiply-add, so every compiler and host gives the same bits), 2^k, and
// ln x as a pair. crmath's own accurate paths are built on these steps; the
// numeric code beside the library that needs more than a double uses them
// from here.
#pragma once

#include <cstdint>

#include "crmath_bits.h"

namespace crmath {

// The value hi + lo; the steps below return hi, the sum or product rounded,
// and lo, its exact rounding error.
struct TwoDouble {
    double hi, lo;
};

// 2^27 + 1: splits a double into two halves of at most 26 bits.
constexpr double SPLITTER = 134217729.0;  // 0x41A0000002000000

// 2^k for -1022 <= k <= 1023.
inline double pow2(int k)
{
    return from_bits(static_cast<uint64_t>(k + 1023) << 52);
}

// a + b exactly, given |a| >= |b| or a == 0.
inline TwoDouble fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, for any finite a and b whose sum does not overflow.
inline TwoDouble two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo with hi of at most 26 significant bits (Veltkamp), for |a|
// below about 2^996 (SPLITTER * a must not overflow).
inline void split(double a, double& hi, double& lo)
{
    const double c = SPLITTER * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a * a exactly, with one split, where nothing overflows or underflows.
inline TwoDouble two_square(double a)
{
    const double p = a * a;
    double ah, al;
    split(a, ah, al);
    return {p, ((ah * ah - p) + 2.0 * (ah * al)) + al * al};
}

// a * b exactly (Dekker), where nothing overflows or underflows.
inline TwoDouble two_prod(double a, double b)
{
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// ln x as hi + lo (|lo| at most half a unit of hi), within 2^-70 |ln x|
// (2^-90 away from 1), for positive finite x; no rounding test. For callers
// that need more than the nearest double of a logarithm, such as a ln x with
// a large a.
TwoDouble log_pair(double x);
// The same within 2^-61 |ln x|, hi + lo not normalised, cheaper (the quick
// try of log).
TwoDouble log_quick(double x);

}  // namespace crmath
