#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log1pmx.h"

#include <cmath>

#include "crmath.h"
#include "probability_constants.h"

namespace {

static_assert(INV_ODD_TERMS == 17, "the sum below is written for 17 terms");

// sum over k of INV_ODD[k] t^k, k = 0 ... 16, in Estrin's order (pairs, then
// pairs of pairs): every term is positive for t = s^2, so the order costs
// no accuracy, and the chain is five steps long instead of sixteen.
double odd_sum(double t)
{
    const double* c = INV_ODD;
    const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4, t16 = t8 * t8;
    const double p0 = c[0] + c[1] * t, p1 = c[2] + c[3] * t, p2 = c[4] + c[5] * t, p3 = c[6] + c[7] * t;
    const double p4 = c[8] + c[9] * t, p5 = c[10] + c[11] * t, p6 = c[12] + c[13] * t, p7 = c[14] + c[15] * t;
    const double q0 = p0 + p1 * t2, q1 = p2 + p3 * t2, q2 = p4 + p5 * t2, q3 = p6 + p7 * t2;
    const double r0 = q0 + q1 * t4, r1 = q2 + q3 * t4;
    return (r0 + r1 * t8) + c[16] * t16;
}

}  // namespace

// With |s| <= 1/3 the first term of the series past INV_ODD's 17 is below
// 2^-56 of the sum.
double log1pmx(double u)
{
    if (!(std::fabs(u) <= 0.5)) {
        if (u == INFINITY) return -INFINITY;
        return crmath::log1p(u) - u;  // NaN and u < -1 give NaN
    }
    const double s = u / (2.0 + u);
    const double s2 = s * s;
    return -(u * u) / (2.0 + u) + 2.0 * (s * s2) * odd_sum(s2);
}

NUMTBX_FP_STRICT_END
