// Exact sums and products of doubles as unevaluated pairs hi + lo (the
// steps of crmath's accurate paths, no fused multiply-add).
#pragma once

#include "beta_point.h"
#include "crmath_detail.h"

inline TwoDouble td_sum(double a, double b)
{
    const crmath::detail::DD s = crmath::detail::two_sum(a, b);
    return {s.hi, s.lo};
}

inline TwoDouble td_prod(double a, double b)
{
    const crmath::detail::DD p = crmath::detail::two_prod(a, b);
    return {p.hi, p.lo};
}

// a + b, to about 2^-104 of the larger.
inline TwoDouble td_add(TwoDouble a, TwoDouble b)
{
    const TwoDouble s = td_sum(a.hi, b.hi);
    return td_sum(s.hi, s.lo + (a.lo + b.lo));
}

inline TwoDouble td_add(TwoDouble a, double b)
{
    const TwoDouble s = td_sum(a.hi, b);
    return td_sum(s.hi, s.lo + a.lo);
}

inline TwoDouble td_mul(TwoDouble a, double b)
{
    const TwoDouble p = td_prod(a.hi, b);
    return td_sum(p.hi, p.lo + a.lo * b);
}

// a / b, to about 2^-104.
inline TwoDouble td_div(TwoDouble a, double b)
{
    const double q = a.hi / b;
    const TwoDouble r = td_prod(q, b);
    return td_sum(q, (((a.hi - r.hi) - r.lo) + a.lo) / b);
}

// ln x of a positive finite double, to about 2^-70 of itself.
inline TwoDouble td_log(double x)
{
    const crmath::detail::DD l = crmath::detail::log_pair(x);
    return {l.hi, l.lo};
}

// ln(1 + w) for w > -1 given as hi + lo: with W = 1 + w.hi rounded and e its
// exact rounding error, ln W + (e + w.lo) / W, the square of the last term
// (below 2^-106) left out.
inline TwoDouble td_log1p(TwoDouble w)
{
    const TwoDouble big = td_sum(1.0, w.hi);
    const double d = (big.lo + w.lo) / big.hi;
    if (big.hi == 1.0) return td_sum(d, 0.0);
    return td_add(td_log(big.hi), d);
}

// a / b for pairs, to about 2^-100.
inline TwoDouble td_div(TwoDouble a, TwoDouble b)
{
    const double q = a.hi / b.hi;
    const TwoDouble r = td_mul(b, q);
    const TwoDouble d = td_add(a, {-r.hi, -r.lo});
    return td_sum(q, d.hi / b.hi);
}

inline TwoDouble td_square(double a)
{
    const crmath::detail::DD p = crmath::detail::two_square(a);
    return {p.hi, p.lo};
}
