#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "t_tail_fraction.h"

#include <cmath>
#include <limits>

#include "probability_constants.h"

namespace {

constexpr double RESCALE_ABOVE = 1.8092513943330656e+75;  // 0x4F90000000000000, 2^250
constexpr double RESCALE_BELOW = 5.527147875260445e-76;   // 0x3050000000000000, 2^-250
constexpr int CF_MAX_STEPS = 1 << 16;

}  // namespace

double t_tail_fraction(double a, double b, double x, TwoDouble lam)
{
    const double s = a + b;
    const double x0 = a / s;
    const double lm = lam.hi + lam.lo;
    // (1 + e(2m + 1)) q2 q3 = a (1 + m (3 - x0)) + m (2 + m (4 - x0)) + lam (a + m)(s + m) / s
    // as c0 + m (c1 + m c2), q_j = a + 2m - 2 + j; every part is positive
    // where the fraction runs (lam > -1/2 there, for either order of the
    // shapes).
    const double ls = lm / s;
    const double c0 = a + lm * a;
    const double c1 = ((3.0 - x0) * a + 2.0) + (lm + ls * a);
    const double c2 = (4.0 - x0) + ls;
    // Step m of the fraction, beta_m = (odd q1 + even q3) / (q1 q2 q3) and
    // g_m = (a + m - 1)(s + m - 1) even x / (q0 q1 q1 q2), is taken times
    // c_m = q1 q2 q3 (beta_m by c_m, g_m by c_m c_(m-1), which leaves every
    // convergent as it is): beta_m c_m = odd q1 + even q3 and, from m = 2 on,
    // g_m c_m c_(m-1) = (a + 2m - 3) q3 (a + m - 1)(s + m - 1) even x, with no
    // division. The convergents then grow by about q3^3 a step, which the
    // rescaling takes.
    double a_prev = 1.0, b_prev = 0.0;
    double a_cur = ((1.0 + lam.hi) + lam.lo) / (a + 1.0), b_cur = 1.0;
    for (int k = 1; k <= CF_MAX_STEPS; ++k) {
        const double m = k;
        const double q1 = a + (2.0 * m - 1.0);
        const double q3 = a + (2.0 * m + 1.0);
        const double even = (m * (b - m)) * x;
        const double odd = c0 + m * (c1 + m * c2);
        const double beta = odd * q1 + even * q3;
        const double shift = (a + (m - 1.0)) * (s + (m - 1.0));
        const double g = k == 1 ? ((shift * even) * x) * (q3 / (a * q1))
                                : ((((a + (2.0 * m - 3.0)) * q3) * shift) * even) * x;
        const double a_next = beta * a_cur + g * a_prev;
        const double b_next = beta * b_cur + g * b_prev;
        a_prev = a_cur;
        b_prev = b_cur;
        a_cur = a_next;
        b_cur = b_next;
        if (std::fabs(b_cur * a_prev - b_prev * a_cur) <= CF_TOLERANCE * std::fabs(b_prev * a_cur)) return b_cur / a_cur;
        const double mag = std::fabs(a_cur);
        if (mag > RESCALE_ABOVE || mag < RESCALE_BELOW) {
            if (!(mag > 0.0) || mag == INFINITY) break;  // 0, Inf or NaN: no approximation in hand
            const double scale = mag > RESCALE_ABOVE ? RESCALE_BELOW : RESCALE_ABOVE;
            a_prev *= scale;
            b_prev *= scale;
            a_cur *= scale;
            b_cur *= scale;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
