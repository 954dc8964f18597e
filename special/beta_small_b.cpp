#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_small_b.h"

#include <cmath>
#include <limits>

#include "crmath.h"
#include "log1pmx.h"

namespace {

// Euler's constant.
constexpr double EULER = 0.5772156649015329;  // 0x3FE2788CFC6FB619
// zeta(k) / k, k = 2 ... 17: ln Gamma(1 + b) = -EULER b + sum (-b)^k zeta(k)/k,
// the first term left out below 2^-56 of the sum for b <= 0.1.
constexpr double ZETA_OVER_K[] = {
    0.8224670334241132,    // 0x3FEA51A6625307D3
    0.40068563438653143,   // 0x3FD9A4D55BEAB2D7
    0.27058080842778454,   // 0x3FD151322AC7D848
    0.20738555102867398,   // 0x3FCA8B9C17AA6149
    0.1695571769974082,    // 0x3FC5B40CB100C306
    0.1440498967688461,    // 0x3FC2703A1DCEA3AE
    0.12550966952474304,   // 0x3FC010B36AF86397
    0.11133426586956469,   // 0x3FBC806706D57DB4
    0.1000994575127818,    // 0x3FB9A01E385D5F8F
    0.09095401714582904,   // 0x3FB748C33114C6D6
    0.083353840546109,     // 0x3FB556AD63243BC4
    0.0769325164113522,    // 0x3FB3B1D971FC5985
    0.07143294629536133,   // 0x3FB2496DF8320C5F
    0.06666870588242046,   // 0x3FB11133476E7FE0
    0.06250095514121304,   // 0x3FB00010064CDEB2
    0.058823978658684585,  // 0x3FAE1E2D311E8ABD
};
// B_2k / (2k (2k - 1)), k = 1 ... 8 (as stirling_tail).
constexpr double STIRLING[] = {0.08333333333333333,   -0.002777777777777778, 0.0007936507936507937,
                               -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176,
                               0.00641025641025641,   -0.029550653594771242};
constexpr double SHIFT_TO = 10.0;
// 2^-56.
constexpr double SERIES_TOLERANCE = 1.3877787807814457e-17;  // 0x3C70000000000000
constexpr int SERIES_MAX_TERMS = 1 << 12;

// ln Gamma(1 + b), b <= 0.1.
double log_gamma_1p(double b)
{
    double p = 0.0;
    for (int k = 15; k >= 0; --k) p = ZETA_OVER_K[k] - b * p;  // sum_{k>=2} (-b)^(k-2) zeta(k)/k
    return b * (b * p - EULER);
}

// ln Gamma(a + b) - ln Gamma(a) for a small b, in proportion to b.
double log_gamma_ratio(double a, double b)
{
    double shift = 0.0;  // sum of ln(1 + b/(a + k)) over the shift
    double z = a;
    while (z < SHIFT_TO) {
        shift = shift + crmath::log1p(b / z);
        z = z + 1.0;
    }
    // (z + b - 1/2) ln(z + b) - (z - 1/2) ln z - b = b ln(z + b) + (z - 1/2) L(b/z) - b/(2z),
    // L(u) = ln(1 + u) - u; then mu(z + b) - mu(z) term by term with
    // (1 + b/z)^-(2k-1) - 1 = expm1(-(2k - 1) ln(1 + b/z)).
    const double r = b / z;
    const double l1 = crmath::log1p(r);
    double mu = 0.0;
    double zp = 1.0 / z;
    const double z2 = zp * zp;
    for (int k = 0; k < 8; ++k) {
        mu = mu + STIRLING[k] * zp * crmath::expm1(-(2.0 * k + 1.0) * l1);
        zp = zp * z2;
    }
    return (((b * crmath::log(z + b) + (z - 0.5) * log1pmx(r)) - b / (2.0 * z)) + mu) - shift;
}

}  // namespace

double beta_small_b(double a, double b, double y)
{
    const double l0 = (b * crmath::log(y) + log_gamma_ratio(a, b)) - log_gamma_1p(b);
    const double em = crmath::expm1(l0);  // T0 - 1
    double c = 1.0;                       // (1 - a)_j y^j / j!
    double s = 0.0;
    for (int j = 1; j <= SERIES_MAX_TERMS; ++j) {
        const double dj = j;
        c = c * ((dj - a) * y) / dj;
        const double term = c / (b + dj);
        s = s + term;
        if (dj > a * y && std::fabs(term) <= std::fabs(s) * SERIES_TOLERANCE) return -em - ((1.0 + em) * b) * s;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

NUMTBX_FP_STRICT_END
