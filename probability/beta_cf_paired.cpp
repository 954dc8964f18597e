#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_cf_paired.h"
#include "crmath_double_double.h"
#include "probability_constants.h"

#include <cmath>
#include <limits>

namespace {

constexpr int CF_MAX_STEPS = 1 << 16;

// Up to a = 2^40 (SMALL_A_BELOW) the steps have no division: the
// equivalence transformation of the fraction by c_m = q1 q2 q3 (and
// c_0 = a + 1) clears every denominator, so that
//   A'_m = (odd q1 + even q3) A'_(m-1) + (a + m - 1) q1' (s + m - 1) x even q3 A'_(m-2),
// q1' = a + 2m - 3 the step before's q1 ((a + m - 1) q1' is 1 at m = 1), and
// A'_0 = 1 + lam, B'_0 = a + 1. The convergents, the determinant's test
// and the rescaling are those of the fraction itself: each is the same
// ratio of products. Below the switch point (s + m - 1) x < a + m + 1,
// so a step's growth stays below (a + 2m + 1)^3 < 2^125 and g' below 2^220.
constexpr double SMALL_A_BELOW = 1099511627776.0;  // 2^40, 0x4270000000000000
// From 2^40 on, beta_m and g_m over one division, each factor of the
// a + j kind taken 2^-E times as large (a 2^-E in [1, 2)): exactly the
// same roundings, with no product of five such factors to overflow.
//
// A's pair and B's are each kept within [2^-300, 2^300] by exact powers of
// two, on their own: B_n = F_n A_n, and F reaches a + b + 2, beyond 2^1000
// for shapes near 1e300. D_n takes both factors, of the order of
// A_n B_(n-1), so that it and every product stay short of overflow.
constexpr double RESCALE_ABOVE = 2.037035976334486e+90;  // 0x52B0000000000000, 2^300
constexpr double RESCALE_BELOW = 4.909093465297727e-91;  // 0x2D30000000000000, 2^-300
constexpr int RESCALE_POWER = 300;

// v 2^e for |e| up to 2046, in two exact steps.
double times_pow2(double v, int e)
{
    const int half = e / 2;
    return (v * crmath::pow2(half)) * crmath::pow2(e - half);
}

template <bool Transformed>
double paired_steps(double a, double b, double x, TwoDouble lam)
{
    const double s = a + b;
    const double x0 = a / s;
    const double inv_s = 1.0 / s;
    const double lm = lam.hi + lam.lo;
    // 2^-E, exactly, for the large a.
    const int big_exponent = Transformed ? 0 : std::ilogb(a);
    const double k = crmath::pow2(-big_exponent);
    const double ak = a * k;
    // beta_0 = (1 + lam) / (a + 1): 1 + lam.hi is exact when lam is near -1.
    double a_prev = 1.0, b_prev = 0.0;
    double a_cur = (1.0 + lam.hi) + lam.lo, b_cur = 1.0;
    if (Transformed)
        b_cur = a + 1.0;
    else
        a_cur = a_cur / (a + 1.0);
    double det = b_cur;
    double q1_before = 0.0;
    int t_before = 0;
    int ea = 0, eb = 0;  // the powers of two A's and B's pairs were scaled by
    for (int step = 1; step <= CF_MAX_STEPS; ++step) {
        const double m = step;
        // Each a + j adds one integer to a, so that a + 0 in the numerator of
        // g_1 and in its denominator are the same a, however small (and
        // (a + j) 2^-E = a 2^-E + j 2^-E rounds alike).
        const double q0 = ak + (2.0 * m - 2.0) * k;
        const double q1 = ak + (2.0 * m - 1.0) * k;
        const double q2 = ak + (2.0 * m) * k;
        const double q3 = ak + (2.0 * m + 1.0) * k;
        const double mbx = (m * (b - m)) * x;
        const double even = mbx * (k * k);  // e(2m) times q1 q2
        // (1 + e(2m + 1)) q2 q3, from lam: positive for every m >= 1 here.
        const double odd = ((ak * (1.0 + m * (3.0 - x0))) * k + ((m * k) * (2.0 + m * (4.0 - x0))) * k) +
            (lm * k) * ((ak + m * k) * (1.0 + m * inv_s));
        const double lead = ak + (m - 1.0) * k;  // (a + m - 1) 2^-E
        const double sx = ((s + (m - 1.0)) * k) * x;
        double beta, g;
        if (Transformed) {
            // (a + m - 1) q1' is 1 at m = 1, where c_0 = a + 1 cancels a (a + 1).
            const double lead_before = step == 1 ? 1.0 : lead * q1_before;
            beta = odd * q1 + even * q3;
            g = ((lead_before * sx) * even) * q3;
            q1_before = q1;
        } else {
            // beta = (odd q1 + even q3) / (q1 q2 q3), g = (a + m - 1)(s + m - 1) x even / (q0 q1 q1 q2),
            // over one division.
            const double q12 = q1 * q2;
            const double inv = 1.0 / ((q12 * q3) * (q0 * q1));
            const double beta_m = ((odd * q1 + even * q3) * (q0 * q1)) * inv;
            // g 2^E: even 2^-2E could fall below the normal range, where
            // near the mean of a huge a both beta (about 2m / a) and g
            // (about 1 / a^2) are small.
            const double g_m = (((lead * sx) * (mbx * k)) * q3) * inv;
            // A further transformation by c_m = 2^-t, t the exponent of
            // beta_m (positive here), puts beta in [1, 2) and g at
            // g_m 2^(-E - t - t'), t' the step before's: exact, and the
            // convergents stay of moderate size at every a.
            const int t = beta_m > 0.0 ? std::ilogb(beta_m) : 0;
            beta = beta_m * crmath::pow2(-t);
            g = times_pow2(g_m, -big_exponent - t - t_before);
            t_before = t;
        }
        const double a_next = beta * a_cur + g * a_prev;
        const double b_next = beta * b_cur + g * b_prev;
        a_prev = a_cur;
        b_prev = b_cur;
        a_cur = a_next;
        b_cur = b_next;
        det = -g * det;
        const double mag_a = std::fabs(a_cur), mag_b = std::fabs(b_cur);
        if (!(mag_a > RESCALE_BELOW && mag_a < RESCALE_ABOVE)) {
            if (!(mag_a > 0.0) || mag_a == INFINITY) break;  // 0, Inf or NaN: no approximation in hand
            const int e = mag_a > 1.0 ? -RESCALE_POWER : RESCALE_POWER;
            a_prev *= crmath::pow2(e);
            a_cur *= crmath::pow2(e);
            det *= crmath::pow2(e);
            ea += e;
        }
        if (!(mag_b > RESCALE_BELOW && mag_b < RESCALE_ABOVE)) {
            if (!(mag_b > 0.0) || mag_b == INFINITY) break;
            const int e = mag_b > 1.0 ? -RESCALE_POWER : RESCALE_POWER;
            b_prev *= crmath::pow2(e);
            b_cur *= crmath::pow2(e);
            det *= crmath::pow2(e);
            eb += e;
        }
        // F_n = B_n / A_n = (b_cur / a_cur) 2^(ea - eb).
        if (std::fabs(det) <= CF_TOLERANCE * (std::fabs(b_prev) * std::fabs(a_cur))) {
            double f = b_cur / a_cur;
            for (int e = ea - eb; e != 0; e += e > 0 ? -RESCALE_POWER : RESCALE_POWER)
                f *= crmath::pow2(e > 0 ? RESCALE_POWER : -RESCALE_POWER);
            return f;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

double beta_cf_paired(double a, double b, double x, TwoDouble lam)
{
    // Convergents G_n = A_n / B_n by the forward recurrence
    //   A_n = beta_n A_(n-1) + g_n A_(n-2), the same for B,
    // with no division on the chain from one step to the next (Lentz's
    // method has two). Convergence is tested without forming F_n = B_n / A_n:
    // D_n = B_n A_(n-1) - B_(n-1) A_n = -g_n D_(n-1) (D_0 = B_0), so that
    // |F_n - F_(n-1)| <= tol |F_(n-1)| is |D_n| <= tol |B_(n-1)| |A_n|, all
    // products, and F_n is divided out once at the end. A's pair and B's
    // are each rescaled by a power of two, exactly, when they leave their
    // range, and D by the same factors.
    return a < SMALL_A_BELOW ? paired_steps<true>(a, b, x, lam) : paired_steps<false>(a, b, x, lam);
}

NUMTBX_FP_STRICT_END
