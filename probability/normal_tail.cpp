#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "normal_tail.h"

#include <cmath>

#include "crmath.h"
#include "two_double.h"

namespace {

// 1 / sqrt(2 pi).
constexpr double INV_SQRT_2PI = 0.3989422804014327;  // 0x3FD9884533D43651
constexpr double SERIES_BELOW = 1.5;
constexpr double ZERO_FROM = 40.0;
// 2^-56: a term this far below the sum no longer moves it.
constexpr double SERIES_TOLERANCE = 1.3877787807814457e-17;  // 0x3C70000000000000
// 2^-52.
constexpr double CF_TOLERANCE = 2.220446049250313e-16;  // 0x3CB0000000000000
constexpr int CF_MAX_STEPS = 5000;

// phi(t) = exp(-t^2/2) / sqrt(2 pi), t^2/2 as a pair: exp(-h) (1 - l).
double density(double t)
{
    const TwoDouble h = crmath::two_square(t);
    return (crmath::exp(-0.5 * h.hi) * (1.0 - 0.5 * h.lo)) * INV_SQRT_2PI;
}

double upper(double t)
{
    if (t >= ZERO_FROM) return 0.0;
    if (t < SERIES_BELOW) {
        const double t2 = t * t;
        double term = t;
        double sum = t;
        for (int n = 1; term > sum * SERIES_TOLERANCE; ++n) {
            term = term * t2 / (2 * n + 1);
            sum = sum + term;
        }
        return 0.5 - density(t) * sum;
    }
    double f = t;
    double c = t;
    double d = 0.0;
    for (int n = 1; n <= CF_MAX_STEPS; ++n) {
        d = 1.0 / (t + n * d);
        c = t + n / c;
        const double delta = c * d;
        f = f * delta;
        if (std::fabs(delta - 1.0) <= CF_TOLERANCE) break;
    }
    return density(t) / f;
}

}  // namespace

double normal_tail(double t)
{
    if (t != t) return t;
    if (t == 0.0) return 0.5;
    if (t < 0.0) return 1.0 - upper(-t);
    return upper(t);
}

NUMTBX_FP_STRICT_END
