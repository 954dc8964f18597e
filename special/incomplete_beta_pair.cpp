#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "incomplete_beta_pair.h"

#include "beta_cf_paired.h"
#include "beta_front.h"
#include "beta_power_series.h"
#include "beta_small_b.h"
#include "crmath.h"
#include "two_double.h"

namespace {

// Where exp(e) times the largest the rest can be (pref (a + b + 2) / a,
// with a margin of 100 for the fraction) is below the least subnormal,
// the value is 0 without the fraction.
constexpr double UNDERFLOW_FROM = -760.0;
constexpr double CHECK_BELOW = -700.0;
constexpr double SERIES_UP_TO = 0.95;
constexpr double SMALL_B = 0.1;
constexpr double SMALL_B_AY = 1.5;

// I_x(a, b) for x below the switch point.
double lower_tail(double a, double b, const BetaPoint& p)
{
    const FrontFactor f = beta_front(a, b, p);
    if (f.e.hi < CHECK_BELOW && f.e.hi + crmath::log(f.pref * (((a + b) + 2.0) / a)) < UNDERFLOW_FROM) return 0.0;
    const double cf = beta_cf_paired(a, b, p.x, p.lam);
    return ((f.pref * crmath::exp(f.e.hi)) * (1.0 + f.e.lo)) * (cf / a);
}

}  // namespace

BetaPair incomplete_beta_pair(double a, double b, const BetaPoint& p)
{
    if (p.x < (a + 1.0) / ((a + b) + 2.0)) {
        const double v = lower_tail(a, b, p);
        return {v, 1.0 - v};
    }
    const double w = lower_tail(b, a, swapped(p));
    // Past the switch point with b below 1, I_x(a, b) is small when w is
    // near 1, and 1 - w would carry w's rounding magnified; the series of
    // I_x(a, b) itself has only positive terms there and is short enough
    // up to x = 0.95. x^a / B(a, b) is the front factor without y^b.
    if (w > 0.5 && b < 1.0 && p.x <= SERIES_UP_TO) {
        const FrontFactor f = beta_front(a, b, p);
        const TwoDouble e = td_add(f.e, {-p.blny.hi, -p.blny.lo});
        const double v = ((f.pref * crmath::exp(e.hi)) * (1.0 + e.lo)) * beta_power_series(a, b, p.x);
        if (v >= 0.0 && v < 0.5) return {v, 1.0 - v};
    }
    // Beyond x = 0.95 that series grows long; for a small b with a y up to
    // 1.5 the complement of I_y(b, a) is formed in proportion to b instead.
    if (w > 0.5 && b <= SMALL_B && p.x > SERIES_UP_TO && a * p.y <= SMALL_B_AY) {
        const double v = beta_small_b(a, b, p.y);
        if (v >= 0.0 && v < 0.5) return {v, 1.0 - v};
    }
    return {1.0 - w, w};
}

NUMTBX_FP_STRICT_END
