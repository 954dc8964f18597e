// e^x for binary64, correctly rounded.
//
// x = (128 k + j) ln 2 / 128 + r with |r| <= ln 2 / 256, so that
//   e^x = 2^k 2^(j/128) e^r.
// The fast path evaluates 2^(j/128) (1 + q), q = e^r - 1, in double-double
// with a relative error below 2^-68 and keeps the result when both ends of
// the error bound round alike (all but about 1 input in 10^4). The others,
// and every result below 2^-1022, whose last bit is coarser, go to a
// 224-bit fixed-point evaluation.
#include <cmath>
#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

namespace {

using namespace detail;
using namespace tables;

double exp_accurate(double x, int64_t n, int j, int k)
{
    // x = +-mant 2^(ex - 52), normal with ex >= -54, so the shift is at least 118
    const uint64_t u = bits_of(x);
    const int ex = static_cast<int>((u >> 52) & 0x7FF) - 1023;
    const int64_t m = static_cast<int64_t>((u & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52));
    const int64_t mant = (u >> 63) ? -m : m;
    const Fixed r = fx_sub(fx_from_int(mant, ex - 52 + FRAC_BITS), fx_mul_int(fx_load(EXP_L_FX), n));
    Fixed one{};
    one.w[FX_LIMBS - 1] = 1;
    Fixed sum = one;
    Fixed term = one;
    for (uint32_t i = 1; i < 40; ++i) {
        term = fx_div_u32(fx_mul(term, r), i);
        if (fx_is_zero(term)) break;
        sum = fx_add(sum, term);
    }
    return fx_to_double(fx_mul(sum, fx_load(EXP_T_FX[j])), k);
}

}  // namespace

double exp(double x)
{
    if (!(x <= EXP_OVERFLOW)) {
        if (x != x) return x + x;
        return std::numeric_limits<double>::infinity();
    }
    if (x < EXP_UNDERFLOW) return 0.0;
    // |x| < 2^-54: e^x lies within half a unit of 1
    if (std::fabs(x) < TWO_M54) return 1.0;

    const double kd = (x * EXP_INV_L + SHIFTER) - SHIFTER;  // nearest integer to x 128 / ln 2
    const int64_t n = static_cast<int64_t>(kd);
    const int j = static_cast<int>(static_cast<uint64_t>(n) & 127);
    const int k = static_cast<int>((n - j) / 128);
    if (x < EXP_NORMAL) return exp_accurate(x, n, j, k);

    const double r1 = x - kd * EXP_L_HI;  // exact: kd EXP_L_HI has at most 53 bits and is near x
    const DD r = two_sum(r1, -(kd * EXP_L_LO));
    const double rh = r.hi, rl = r.lo;
    const double ql = rl + rh * rl +
        (rh * rh) * (0.5 + rh * (EXP_C3 + rh * (EXP_C4 + rh * (EXP_C5 + rh * EXP_C6))));
    // 2^(j/128) (1 + rh + ql) with th rh split so that th * a is exact
    const double th = EXP_T[j][0], tl = EXP_T[j][1];
    double a, b;
    split(rh, a, b);
    const DD s = fast_two_sum(th, th * a);
    const double low = s.lo + ((th * b + th * ql) + (tl + tl * (rh + ql)));
    const DD y = fast_two_sum(s.hi, low);
    const double err = y.hi * EXP_EPS;
    const double up = y.hi + (y.lo + err);
    if (up != y.hi + (y.lo - err)) return exp_accurate(x, n, j, k);
    // The result is normal and finite: scaling by 2^k is exact.
    if (k > 1000) return (up * pow2(k - 24)) * pow2(24);
    if (k < -1000) return (up * pow2(k + 64)) * pow2(-64);
    return up * pow2(k);
}

}  // namespace crmath
