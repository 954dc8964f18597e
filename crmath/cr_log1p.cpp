// ln(1 + x) for binary64, correctly rounded.
//
// Domain: x > -1; log1p(-1) = -Inf, x < -1 and NaN give NaN, +-0 and every
// |x| that leaves 1 + x = 1 in doubles give x itself, +Inf gives +Inf.
//
// 1 + x = w + t exactly (w rounded, t its rounding error, |t| at most half
// a unit of w), and ln(1 + x) = ln w + ln(1 + v), v = t/w, |v| <= 2^-53.
// ln w comes from the double-double logarithm (relative error below
// 2^-90 + 2^-50 z^2 <= 2^-70), v as a pair within 2^-103 of it, ln(1 + v) as
// v - v^2/2 (v^3/3 < 2^-160). Since |t| is at most half of |w - 1| when
// w != 1, |ln w| < 2.01 |ln(1 + x)|, so the sum is within 2^-68.9 of the
// value; the rounding test uses 2^-67 (mpmath on 6 10^4 inputs near 0,
// near -1 and large: at most 2^-73). Before it, the same with log's quick
// try (within 2^-61 |ln w|, so 2^-60 of the value) is tested at 2^-58 and
// settles nearly every input. Where both ends do not round alike
// (about one input in 10^4), ln(w + t) is taken in 224-bit fixed point.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cmath>
#include <limits>

#include "crmath.h"
#include "crmath_detail.h"

namespace crmath {

using namespace detail;

namespace {

constexpr double LOG1P_EPS = 0x1p-67;      // 0x3BC0000000000000
constexpr double LOG1P_QUICK_EPS = 0x1p-58;  // 0x3C50000000000000
// Up to 2^60 the product vh w is formed exactly; above, vh alone is within
// 2^-105 of t/w (|t/w| <= 2^-53), 2^-110 of ln w (> 41).
constexpr double PAIR_BELOW = 0x1p60;      // 0x43B0000000000000

CRMATH_INLINE bool log1p_fast_path(const DD& wt, double& y)
{
    const double w = wt.hi, t = wt.lo;
    double vh = 0.0, vl = 0.0;
    if (t != 0.0) {
        // one division, and that of w alone: vh = t rw within 2^-52 of
        // t/w, the residual t - vh w within 2^-53 of itself (t - p.hi is
        // exact), vl = residual rw, so vh + vl within 2^-103 of t/w
        const double rw = 1.0 / w;
        vh = t * rw;
        if (w < PAIR_BELOW) {
            const DD p = two_prod(vh, w);
            vl = ((t - p.hi) - p.lo) * rw;
        }
    }
    const double lv = vl - 0.5 * (vh * vh);
    {
        // A quick try first, with log's within 2^-61 |ln w|.
        const DD Lq = log_quick(w);
        const DD s = two_sum(Lq.hi, vh);
        const double low = s.lo + (Lq.lo + lv);
        const double err = std::fabs(s.hi) * LOG1P_QUICK_EPS;
        y = s.hi + (low + err);
        if (y == s.hi + (low - err)) return true;
    }
    const DD L = log_pair(w);
    const DD s = two_sum(L.hi, vh);
    const double low = s.lo + (L.lo + lv);
    const double err = std::fabs(s.hi) * LOG1P_EPS;
    y = s.hi + (low + err);
    return y == s.hi + (low - err);
}

}  // namespace

namespace detail {

bool log1p_fast(double x, double& y)
{
    return log1p_fast_path(two_sum(1.0, x), y);
}

double log1p_accurate(double x)
{
    const DD wt = two_sum(1.0, x);
    return log_accurate_pair(wt.hi, wt.lo);
}

}  // namespace detail

double log1p(double x)
{
    if (!(x > -1.0)) {
        if (x == -1.0) return -std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();  // x < -1 or NaN
    }
    if (x == std::numeric_limits<double>::infinity()) return x;
    const DD wt = two_sum(1.0, x);  // exact: 1 + x = w + t
    // w = 1 means -2^-54 <= x <= 2^-53: x^2/2 is then below half a unit of
    // x (a tie at x = 2^-53, broken upward by x^3/3), so x is the result; keeps -0.
    if (wt.hi == 1.0) return x;
    double y;
    if (log1p_fast_path(wt, y)) return y;
    return log_accurate_pair(wt.hi, wt.lo);
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
