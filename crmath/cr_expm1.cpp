// e^x - 1 for binary64, correctly rounded.
//
// Domain: every double. expm1(+-0) = +-0 and |x| < 2^-54 give x itself,
// x < -38 gives -1 (e^x < 2^-54, below half a unit of 1), x above
// EXP_OVERFLOW and +Inf give +Inf, -Inf gives -1, NaN stays NaN.
//
// As for exp, x = (512 k + j) ln 2 / 512 + r with |r| <= ln 2 / 1024 and
//   (e^x - 1) / 2^k = T (1 + q) - 2^-k,  T = 2^(j/512),  q = e^r - 1.
// q comes as a pair within 2^-72 of itself (Taylor's series to r^6 in
// doubles after r + r^2/2 exact), so that no cancellation in the subtraction
// of 1 can reach it: T - 2^-k is summed exactly from the table's 26-bit high
// part and its low part, and T q from an exact product. With n = 512 k + j
// nonzero, a quick try in doubles (exp's, within 2^-61 T) rounds wherever
// the subtraction cancels little; then, as |x| >= ln 2 / 1024 and
// |e^x - 1| >= 2^-11.5 T, the table's own error (2^-79 T) is at most
// 2^-67.5 of the result, the reduction's below 2^-75, q's below 2^-71; the
// rounding test uses 2^-66 (mpmath on 10^5 inputs near the worst places:
// at most 2^-71.1). With n = 0 the result is q alone, tested at 2^-67
// (measured 2^-74.9). The rest (about one input in 10^4) goes to the
// 224-bit fixed-point exp, from which 1 is subtracted exactly.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cmath>
#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

using namespace detail;
using namespace tables;

namespace {

// Below it e^x < 2^-54 (54 ln 2 = 37.43).
constexpr double MINUS_ONE_BELOW = -38.0;    // 0xC043000000000000
constexpr double EXPM1_EPS = 0x1p-66;        // 0x3BD0000000000000
constexpr double EXPM1_EPS_Q = 0x1p-67;      // 0x3BC0000000000000
constexpr double EXPM1_QUICK_EPS = 0x1p-59;  // 0x3C40000000000000
constexpr double TWO_M52 = 0x1p-52;          // 0x3CB0000000000000
// 1/720 rounded: the r^6 term; 1/6, 1/24, 1/120 are EXP_C3..EXP_C5.
constexpr double EXPM1_C6 = 0x1.6c16c16c16c17p-10;  // 0x3F56C16C16C16C17

// e^(rh + rl) - 1 for |rh| <= 2^-11.4, |rl| <= 2^-53 |rh|, within 2^-72 |q|:
// e^rh - 1 + rl (1 + rh), the terms past rh^6 and rl rh^2 / 2 below 2^-76.
CRMATH_INLINE DD expm1_q(double rh, double rl)
{
    const DD r2 = two_square(rh);
    const double p = EXP_C3 + rh * (EXP_C4 + rh * (EXP_C5 + rh * EXPM1_C6));
    const DD s = fast_two_sum(rh, 0.5 * r2.hi);
    const double low = s.lo + ((0.5 * r2.lo + rl * (1.0 + rh)) + (rh * r2.hi) * p);
    return fast_two_sum(s.hi, low);
}

// |e^x - 1| >= 2^-11 here, normal: scaling by 2^k is exact.
CRMATH_INLINE double expm1_scale(double up, int k)
{
    if (k > 1000) return (up * pow2(k - 24)) * pow2(24);
    return up * pow2(k);
}

CRMATH_INLINE bool expm1_fast_path(double x, double& y)
{
    const double kd = (x * EXP_INV_L + SHIFTER) - SHIFTER;  // nearest integer to x 512 / ln 2
    const int64_t n = static_cast<int64_t>(kd);
    if (n == 0) {
        const DD q = expm1_q(x, 0.0);
        const double err = std::fabs(q.hi) * EXPM1_EPS_Q;
        y = q.hi + (q.lo + err);
        return y == q.hi + (q.lo - err);
    }
    const int j = static_cast<int>(static_cast<uint64_t>(n) & ((1u << EXP_BITS) - 1));
    const int k = static_cast<int>((n - j) / (1 << EXP_BITS));  // -55 <= k <= 1023
    const double r1 = x - kd * EXP_L_HI;  // exact, as in exp
    const double th = EXP_T[j][0], tl = EXP_T[j][1];
    // 2^-k; from k = 1000 on it is left out, far below the bounds' slack
    const double m = k < 1000 ? pow2(-k) : 0.0;
    const DD a = two_sum(th, -m);
    {
        // A quick try first: exp's th + low, in plain doubles within 2^-61
        // th, less 2^-k exactly as a.hi + a.lo. The roundings of a.lo + low
        // and of lowq +- err add 2^-53 |lowq| each (lowq is near th itself
        // where 2^-k is far above th, for x near -38). It rounds where the
        // cancellation is mild (|x| from about 2^-4 on).
        const double rq = r1 - kd * EXP_L_LO;
        const double rr = rq * rq;
        const double low = (th * rq + (tl + tl * rq)) +
            ((th + tl) * rr) * ((0.5 + rq * EXP_C3) + rr * (EXP_C4 + rq * EXP_C5));
        const double lowq = a.lo + low;
        const double err = th * EXPM1_QUICK_EPS + std::fabs(lowq) * TWO_M52;
        const double up = a.hi + (lowq + err);
        if (up == a.hi + (lowq - err)) {
            y = expm1_scale(up, k);
            return true;
        }
    }
    const DD r = two_sum(r1, -(kd * EXP_L_LO));
    const DD q = expm1_q(r.hi, r.lo);
    const DD b = two_sum(a.hi, tl);
    const DD pq = two_prod(th, q.hi);
    const DD c = two_sum(b.hi, pq.hi);
    const double low = ((c.lo + (b.lo + a.lo)) + pq.lo) + ((th * q.lo + tl * q.hi) + tl * q.lo);
    const double err = std::fabs(c.hi) * EXPM1_EPS;
    const double up = c.hi + (low + err);
    if (up != c.hi + (low - err)) return false;
    y = expm1_scale(up, k);
    return true;
}

}  // namespace

namespace detail {

bool expm1_fast(double x, double& y)
{
    return expm1_fast_path(x, y);
}

}  // namespace detail

double expm1(double x)
{
    if (x != x) return x + x;
    if (std::fabs(x) < TWO_M54) return x;  // x^2/2 below half a unit of x; keeps -0
    if (x < MINUS_ONE_BELOW) return -1.0;  // -Inf included
    if (x > EXP_OVERFLOW) return std::numeric_limits<double>::infinity();
    double y;
    if (expm1_fast_path(x, y)) return y;
    return expm1_accurate(x);
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
