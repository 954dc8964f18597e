#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_cf_paired.h"
#include "probability_constants.h"

#include <cmath>
#include <limits>

namespace {

// The convergents' scale is kept within [2^-500, 2^500] by exact powers of two.
constexpr double RESCALE_ABOVE = 3.273390607896142e+150;  // 0x5F30000000000000, 2^500
constexpr double RESCALE_BELOW = 3.054936363499605e-151;  // 0x20B0000000000000, 2^-500
constexpr double RESCALE_DOWN = 3.054936363499605e-151;   // 2^-500
constexpr double RESCALE_UP = 3.273390607896142e+150;     // 2^500
constexpr int CF_MAX_STEPS = 1 << 16;

}  // namespace

double beta_cf_paired(double a, double b, double x, TwoDouble lam)
{
    const double s = a + b;
    const double x0 = a / s;
    const double inv_s = 1.0 / s;
    const double lm = lam.hi + lam.lo;
    // Convergents G_n = A_n / B_n by the forward recurrence
    //   A_n = beta_n A_(n-1) + g_n A_(n-2), the same for B,
    // with no division on the chain from one step to the next (Lentz's
    // method has two). Convergence is tested without forming F_n = B_n / A_n:
    // D_n = B_n A_(n-1) - B_(n-1) A_n = -g_n D_(n-1) (D_0 = 1), so that
    // |F_n - F_(n-1)| <= tol |F_(n-1)| is |D_n| <= tol |B_(n-1)| |A_n|, all
    // products, and F_n is divided out once at the end. Both pairs are
    // rescaled by a power of two, exactly, when A_n leaves [2^-500, 2^500],
    // and D by its square.
    // beta_0 = (1 + lam) / (a + 1): 1 + lam.hi is exact when lam is near -1.
    double a_prev = 1.0, b_prev = 0.0;
    double a_cur = ((1.0 + lam.hi) + lam.lo) / (a + 1.0), b_cur = 1.0;
    double det = 1.0;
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
        const double odd = (a * (1.0 + m * (3.0 - x0)) + m * (2.0 + m * (4.0 - x0))) + lm * ((a + m) * (1.0 + m * inv_s));
        // beta = (odd q1 + even q3) / (q1 q2 q3), g = (a + m - 1)(s + m - 1) even x / (q0 q1 q1 q2),
        // over one division.
        const double q12 = q1 * q2;
        const double inv = 1.0 / ((q12 * q3) * (q0 * q1));
        const double beta = ((odd * q1 + even * q3) * (q0 * q1)) * inv;
        const double g = ((((a + (m - 1.0)) * (s + (m - 1.0))) * even * x) * q3) * inv;
        const double a_next = beta * a_cur + g * a_prev;
        const double b_next = beta * b_cur + g * b_prev;
        a_prev = a_cur;
        b_prev = b_cur;
        a_cur = a_next;
        b_cur = b_next;
        det = -g * det;
        const double mag = std::fabs(a_cur);
        if (mag > RESCALE_ABOVE || mag < RESCALE_BELOW) {
            if (!(mag > 0.0) || mag == INFINITY) break;  // 0, Inf or NaN: no approximation in hand
            const double scale = mag > RESCALE_ABOVE ? RESCALE_DOWN : RESCALE_UP;
            a_prev *= scale;
            b_prev *= scale;
            a_cur *= scale;
            b_cur *= scale;
            det = (det * scale) * scale;
        }
        if (std::fabs(det) <= CF_TOLERANCE * (std::fabs(b_prev) * std::fabs(a_cur))) return b_cur / a_cur;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
