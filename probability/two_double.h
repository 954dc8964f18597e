// Arithmetic on unevaluated pairs hi + lo (crmath::TwoDouble), built on
// crmath's exact steps (crmath_double_double.h: two_sum, two_prod,
// two_square, log_pair), no fused multiply-add.
#pragma once

#include "crmath_double_double.h"

using crmath::TwoDouble;

// a + b, to about 2^-104 of the larger.
inline TwoDouble td_add(TwoDouble a, TwoDouble b)
{
    const TwoDouble s = crmath::two_sum(a.hi, b.hi);
    return crmath::two_sum(s.hi, s.lo + (a.lo + b.lo));
}

inline TwoDouble td_add(TwoDouble a, double b)
{
    const TwoDouble s = crmath::two_sum(a.hi, b);
    return crmath::two_sum(s.hi, s.lo + a.lo);
}

inline TwoDouble td_mul(TwoDouble a, double b)
{
    const TwoDouble p = crmath::two_prod(a.hi, b);
    return crmath::two_sum(p.hi, p.lo + a.lo * b);
}

// a / b, to about 2^-104.
inline TwoDouble td_div(TwoDouble a, double b)
{
    const double q = a.hi / b;
    const TwoDouble r = crmath::two_prod(q, b);
    return crmath::two_sum(q, (((a.hi - r.hi) - r.lo) + a.lo) / b);
}

// ln(1 + w) for w > -1 given as hi + lo: with W = 1 + w.hi rounded and e its
// exact rounding error, ln W + (e + w.lo) / W, the square of the last term
// (below 2^-106) left out.
inline TwoDouble td_log1p(TwoDouble w)
{
    const TwoDouble big = crmath::two_sum(1.0, w.hi);
    const double d = (big.lo + w.lo) / big.hi;
    if (big.hi == 1.0) return crmath::two_sum(d, 0.0);
    return td_add(crmath::log_pair(big.hi), d);
}

// a / b for pairs, to about 2^-100.
inline TwoDouble td_div(TwoDouble a, TwoDouble b)
{
    const double q = a.hi / b.hi;
    const TwoDouble r = td_mul(b, q);
    const TwoDouble d = td_add(a, {-r.hi, -r.lo});
    return crmath::two_sum(q, d.hi / b.hi);
}
