#include "beta_cf_paired.h"

#include <cmath>
#include <limits>

namespace {

// Keeps Lentz's divisors away from zero (2^-970 - 2^-1022).
constexpr double CF_FLOOR = 1.0020841800044862e-292;  // 0x034FFFFFFFFFFFFE
// 2^-52.
constexpr double CF_TOLERANCE = 2.220446049250313e-16;  // 0x3CB0000000000000
constexpr int CF_MAX_STEPS = 1 << 16;

double floored(double v)
{
    return std::fabs(v) < CF_FLOOR ? CF_FLOOR : v;
}

}  // namespace

double beta_cf_paired(double a, double b, double x, TwoDouble lam)
{
    const double s = a + b;
    const double x0 = a / s;
    const double lm = lam.hi + lam.lo;
    // beta_0 = (1 + lam) / (a + 1): 1 + lam.hi is exact when lam is near -1.
    double f = floored(((1.0 + lam.hi) + lam.lo) / (a + 1.0));
    double c = f;
    double d = 0.0;
    for (int k = 1; k <= CF_MAX_STEPS; ++k) {
        const double m = k;
        // Each a + j adds one integer to a, so that a + 0 in the numerator of
        // g_1 and in its denominator are the same a, however small.
        const double q0 = a + (2.0 * m - 2.0);
        const double q1 = a + (2.0 * m - 1.0);
        const double q2 = a + 2.0 * m;
        const double q3 = a + (2.0 * m + 1.0);
        const double even = (m * (b - m)) * x;  // e(2m) times q1 q2
        // (1 + e(2m + 1)) q2 q3, from lam: positive for every m >= 1 here.
        const double odd = (a * (1.0 + m * (3.0 - x0)) + m * (2.0 + m * (4.0 - x0))) + lm * ((a + m) * (1.0 + m / s));
        // beta = (odd q1 + even q3) / (q1 q2 q3), g = (a + m - 1)(s + m - 1) even x / (q0 q1 q1 q2),
        // over one division.
        const double q12 = q1 * q2;
        const double inv = 1.0 / ((q12 * q3) * (q0 * q1));
        const double beta = ((odd * q1 + even * q3) * (q0 * q1)) * inv;
        const double g = ((((a + (m - 1.0)) * (s + (m - 1.0))) * even * x) * q3) * inv;
        d = floored(beta + g * d);
        c = floored(beta + g / c);
        d = 1.0 / d;
        const double delta = c * d;
        f = f * delta;
        if (std::fabs(delta - 1.0) <= CF_TOLERANCE) return 1.0 / f;
        if (std::isnan(f)) break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}
