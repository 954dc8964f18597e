// e^x for binary64, correctly rounded.
//
// x = (512 k + j) ln 2 / 512 + r with |r| <= ln 2 / 1024, so that
//   e^x = 2^k 2^(j/512) e^r.
// A quick try evaluates 2^(j/512) (1 + q), q = e^r - 1, in doubles (error
// below 2^-61) and keeps its result when both ends of the error bound round
// alike; then the same in double-double (below 2^-71), at the result's own
// last bit, subnormal or not (all but a few inputs in 10^5 end there). The
// others go to a 224-bit fixed-point evaluation, which also serves expm1
// (with 2^-k subtracted on its grid).
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cmath>
#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

using namespace detail;
using namespace tables;

namespace detail {

namespace {

// x = (512 k + j) ln 2 / 512 + r: n = 512 k + j as a double and an integer.
struct ExpSplit {
    double kd;
    int64_t n;
    int j, k;
};

CRMATH_INLINE ExpSplit exp_split(double x)
{
    const double kd = (x * EXP_INV_L + SHIFTER) - SHIFTER;  // nearest integer to x 512 / ln 2
    const int64_t n = static_cast<int64_t>(kd);
    const int j = static_cast<int>(static_cast<uint64_t>(n) & ((1u << EXP_BITS) - 1));
    return {kd, n, j, static_cast<int>((n - j) / (1 << EXP_BITS))};
}

// A result below 2^-1022: its last bit is 2^-1074. With v = e^x 2^1074 =
// (hi + lo) 2^(k+1074) (exact scalings), the result is the integer nearest v
// when v + lo - err and v + lo + err round to the same one; the sums near a
// half are taken with a margin for their own rounding.
CRMATH_INLINE bool exp_subnormal(double hi, double lo, double err, int k, double& y)
{
    const double scale = pow2(k + 1074 - 64) * pow2(64);  // k + 1074 in [-2, 52]
    const double vh = hi * scale, vl = lo * scale, ve = err * scale + TWO_M50;
    const double n = (vh + TWO_52) - TWO_52;  // the nearest integer: 0 <= vh < 2^52
    const double f = vh - n;                    // exact, |f| <= 1/2
    const double above = f + (vl + ve), below = f + (vl - ve);
    double m;
    if (above < 0.5 && below > -0.5) m = n;
    else if (below > 0.5 && above < 1.5) m = n + 1.0;
    else if (above < -0.5 && below > -1.5) m = n - 1.0;
    else return false;
    y = from_bits(static_cast<uint64_t>(m));  // m 2^-1074; m = 2^52 is 2^-1022
    return true;
}

// The result 2^k up, normal and finite: scaling by 2^k is exact.
CRMATH_INLINE double exp_scale(double up, int k)
{
    if (k > 1000) return (up * pow2(k - 24)) * pow2(24);
    if (k < -1000) return (up * pow2(k + 64)) * pow2(-64);
    return up * pow2(k);
}

// Double-double, the rounding test at 2^-69, and at the last bit of a
// subnormal result.
CRMATH_RARE bool exp_dd(double x, const ExpSplit& s, double& y)
{
    const double r1 = x - s.kd * EXP_L_HI;  // exact: kd EXP_L_HI has at most 53 bits and is near x
    const DD r = two_sum(r1, -(s.kd * EXP_L_LO));
    const double rh = r.hi, rl = r.lo;
    const double rr = rh * rh;
    const double ql = rl + rh * rl + rr * ((0.5 + rh * EXP_C3) + rr * (EXP_C4 + rh * EXP_C5));
    // 2^(j/512) (1 + rh + ql) with th rh split so that th * a is exact
    const double th = EXP_T[s.j][0], tl = EXP_T[s.j][1];
    double a, b;
    split(rh, a, b);
    const DD t = fast_two_sum(th, th * a);
    const double low = t.lo + ((th * b + th * ql) + (tl + tl * (rh + ql)));
    const DD v = fast_two_sum(t.hi, low);
    const double err = v.hi * EXP_EPS;
    if (x < EXP_NORMAL) return exp_subnormal(v.hi, v.lo, err, s.k, y);
    const double up = v.hi + (v.lo + err);
    if (up != v.hi + (v.lo - err)) return false;
    y = exp_scale(up, s.k);
    return true;
}

CRMATH_INLINE bool exp_fast_path(double x, double& y)
{
    const ExpSplit s = exp_split(x);
    if (x >= EXP_NORMAL) {
        // A quick try first, in plain doubles, for an error below 2^-61.
        const double r = (x - s.kd * EXP_L_HI) - s.kd * EXP_L_LO;
        const double rr = r * r;
        const double th = EXP_T[s.j][0], tl = EXP_T[s.j][1];
        // 2^(j/512) (1 + r + r^2 P) = th + low; the bound also covers
        // rounding low +- err
        const double low = (th * r + (tl + tl * r)) +
            ((th + tl) * rr) * ((0.5 + r * EXP_C3) + rr * (EXP_C4 + r * EXP_C5));
        const double err = th * QUICK_EPS;
        const double up = th + (low + err);
        if (up == th + (low - err)) {
            y = exp_scale(up, s.k);
            return true;
        }
    }
    return exp_dd(x, s, y);
}

}  // namespace

bool exp_fast(double x, double& y)
{
    return exp_fast_path(x, y);
}

namespace {

// e^x 2^-k = 2^(j/512) e^r in 224-bit fixed point, for |x| >= 2^-54.
Fixed exp_fixed(double x, const ExpSplit& s)
{
    // x = +-mant 2^(ex - 52), normal with ex >= -54, so the shift is at least 118
    const uint64_t u = bits_of(x);
    const int ex = static_cast<int>((u >> 52) & 0x7FF) - 1023;
    const int64_t m = static_cast<int64_t>((u & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52));
    const Fixed r = fx_sub(fx_from_int((u >> 63) ? -m : m, ex - 52 + FRAC_BITS),
                           fx_mul_int(fx_load(EXP_L_FX), s.n));
    Fixed one{};
    one.w[FX_LIMBS - 1] = 1;
    Fixed sum = one;
    Fixed term = one;
    for (uint32_t i = 1; i < 40; ++i) {
        term = fx_div_u32(fx_mul(term, r), i);
        if (fx_is_zero(term)) break;
        sum = fx_add(sum, term);
    }
    return fx_mul(sum, fx_load(EXP_T_FX[s.j]));
}

}  // namespace

double exp_accurate(double x)
{
    const ExpSplit s = exp_split(x);
    return fx_to_double(exp_fixed(x, s), s.k);
}

// e^x - 1 for -38 <= x <= EXP_OVERFLOW, |x| >= 2^-54: the fixed-point
// e^x 2^-k less 2^-k, exact on the grid for 0 <= k <= 224 (above, 2^-k lies
// below the grid and the result's last bit alike); for k < 0 (k >= -55,
// beyond the 32 integer bits as 2^-k) e^x 2^-k is scaled by 2^k first, cut
// to the grid, and 1 subtracted. The result is at least 2^-55, so the
// grid's 2^-224 stays far below the closeness of the hardest cases.
double expm1_accurate(double x)
{
    const ExpSplit s = exp_split(x);
    const Fixed v = exp_fixed(x, s);
    if (s.k >= 0) {
        if (s.k > FRAC_BITS) return fx_to_double(v, s.k);
        return fx_to_double(fx_sub(v, fx_from_int(1, FRAC_BITS - s.k)), s.k);
    }
    return fx_to_double(fx_sub(fx_mul(v, fx_from_int(1, FRAC_BITS + s.k)), fx_from_int(1, FRAC_BITS)), 0);
}

}  // namespace detail

double exp(double x)
{
    if (!(x <= EXP_OVERFLOW)) {
        if (x != x) return x + x;
        return std::numeric_limits<double>::infinity();
    }
    if (x < EXP_UNDERFLOW) return 0.0;
    // |x| < 2^-54: e^x lies within half a unit of 1
    if (std::fabs(x) < TWO_M54) return 1.0;
    double y;
    if (detail::exp_fast_path(x, y)) return y;
    return detail::exp_accurate(x);
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
