#include "incomplete_beta_pair.h"

#include "beta_cf_paired.h"
#include "beta_front.h"
#include "crmath.h"

namespace {

// Where exp(e) times the largest the rest can be (pref (a + b + 2) / a,
// with a margin of 100 for the fraction) is below the least subnormal,
// the value is 0 without the fraction.
constexpr double UNDERFLOW_FROM = -760.0;
constexpr double CHECK_BELOW = -700.0;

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
    return {1.0 - w, w};
}
