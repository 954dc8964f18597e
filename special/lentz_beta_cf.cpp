#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "lentz_beta_cf.h"

#include <cmath>
#include <limits>

namespace {

// 2^-970 - 2^-1022, two units in the last place below 2^-970.
constexpr double CF_FLOOR = 1.0020841800044862e-292;  // 0x034FFFFFFFFFFFFE
// 2^-52, contfrac's own stop rule and so part of its fixed result: the
// accurate routines' tolerance of the same value (probability_constants.h)
// may change without it.
constexpr double CF_TOLERANCE = 2.220446049250313e-16;  // 0x3CB0000000000000
// Steps needed grow with the shapes: below the switch point x < (a + 1) /
// (a + b + 2) the worst measured is about 4.4 * max(a, b)^(1/3) steps, 437
// thousand at a = b = 1e15, and a few hundred for shapes up to 1e6. The limit
// leaves a margin near ten at 1e15 and bounds the work of a fraction that
// never converges to a few tens of milliseconds.
constexpr int CF_MAX_STEPS = 1 << 22;  // 4194304

// Keeps d and c away from zero, so 1/d and alpha/c stay finite. The floor is
// positive whatever the sign of v; a NaN fails the test and stays. Every v
// here is 1 + y, which is either exactly +0 or at least 2^-53 in magnitude,
// so in practice only exact zeros are replaced.
double floored(double v)
{
    return std::fabs(v) < CF_FLOOR ? CF_FLOOR : v;
}

}  // namespace

double lentz_beta_cf(double a, double b, double x)
{
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    // The first term, -(a + b) x / (a + 1), is taken before the loop.
    double d = 1.0 / floored(1.0 - ((qab * x) / qap));
    double c = 1.0;
    double f = d;
    for (int m = 1; m <= CF_MAX_STEPS; ++m) {
        const double dm = m;
        const double m2 = 2 * m;
        double alpha = ((dm * (b - dm)) * x) / ((qam + m2) * (a + m2));
        d = floored(1.0 + alpha * d);
        c = floored(1.0 + alpha / c);
        d = 1.0 / d;
        f = (f * d) * c;

        alpha = -(((a + dm) * (qab + dm)) * x) / ((a + m2) * (qap + m2));
        d = floored(1.0 + alpha * d);
        c = floored(1.0 + alpha / c);
        d = 1.0 / d;
        const double delta = d * c;
        f = f * delta;
        // NaN compares false, so a NaN delta does not stop the loop here.
        if (std::fabs(delta - 1.0) <= CF_TOLERANCE) return f;
        // Once NaN, f stays NaN: no need to run out the steps.
        if (std::isnan(f)) break;
    }
    // Not converged: the value in hand is no approximation of F.
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
