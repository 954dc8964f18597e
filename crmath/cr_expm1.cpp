// e^x - 1 for binary64, within a few units in the last place (not always
// the nearest double).
//
// For |x| < 1 by Kahan's form (u - 1) x / ln u with u = e^x rounded: the
// rounding of u enters numerator and denominator alike and cancels to first
// order, so the result keeps the accuracy of our correctly rounded exp and
// log, where u - 1 alone would lose the low bits of x. From |x| = 1 on,
// u - 1 has nothing to cancel.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cmath>
#include <limits>

#include "crmath.h"

namespace crmath {

namespace {

// 2^-54: below it e^x - 1 = x (1 + x/2 + ...) rounds to x.
constexpr double IDENTITY_BELOW = 5.551115123125783e-17;  // 0x3C90000000000000

}  // namespace

double expm1(double x)
{
    if (x != x) return x + x;
    if (std::fabs(x) < IDENTITY_BELOW) return x;  // keeps -0
    const double u = exp(x);
    const double um1 = u - 1.0;
    if (!(std::fabs(x) < 1.0)) return um1;  // +Inf gives +Inf, -Inf and far below give -1
    if (u == 1.0) return x;
    return (um1 * x) / log(u);
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
