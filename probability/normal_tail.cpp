/*
 * Reflects negative t onto the positive side, then builds the tail there from one density: times a
 * power series and taken from 1/2 for small t, divided by a continued fraction beyond.
 */
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "normal_tail.h"

#include <cmath>

#include "crmath.h"
#include "two_double.h"
#include "probability_constants.h"

namespace {

// Steps of Laplace's continued fraction phi(t) / Q(t), t >= 1.5, at most.
constexpr int MILLS_MAX_STEPS = 5000;

constexpr double SERIES_BELOW = 1.5;

// phi(t) = exp(-t^2/2) / sqrt(2 pi), t^2/2 as a pair: exp(-h) (1 - l).
double density(double t)
{
    const TwoDouble h = crmath::two_square(t);
    return (crmath::exp(-0.5 * h.hi) * (1.0 - 0.5 * h.lo)) * INV_SQRT_2PI;
}

double upper(double t)
{
    // Also keeps +Inf out of mills_fraction, where c * d would be Inf * 0, a NaN.
    if (t >= NORMAL_ZERO_FROM) return 0.0;
    if (t < SERIES_BELOW) {
        const double t2 = t * t;
        double term = t;
        double sum = t;
        for (int n = 1; term > sum * SERIES_TOLERANCE; ++n) {
            // At t = 1 the terms run 1, 1/3, 1/15.
            term = term * t2 / (2 * n + 1);
            sum = sum + term;
        }
        return 0.5 - density(t) * sum;
    }
    return density(t) / mills_fraction(t);
}

}  // namespace

double mills_fraction(double t)
{
    double f = t;
    double c = t;
    double d = 0.0;
    for (int n = 1; n <= MILLS_MAX_STEPS; ++n) {
        // For t > 0 both c and d stay positive, so neither division can meet a zero.
        d = 1.0 / (t + n * d);
        c = t + n / c;
        const double delta = c * d;
        f = f * delta;
        if (std::fabs(delta - 1.0) <= CF_TOLERANCE) break;
    }
    return f;
}

double normal_tail(double t)
{
    if (t != t) return t;
    if (t == 0.0) return 0.5;
    if (t < 0.0) return 1.0 - upper(-t);
    return upper(t);
}

NUMTBX_FP_STRICT_END
