#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "beta_small_b.h"

#include <cmath>
#include <limits>

#include "crmath.h"
#include "log1pmx.h"
#include "probability_constants.h"
#include "two_double.h"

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
// (zeta(k) - 1) / k, k = 2 ... 28: ln Gamma(2 + c) = (1 - EULER) c + sum (-c)^k (zeta(k) - 1)/k,
// the first term left out below 6e-19 for |c| <= 1/2.
constexpr double ZETA_M1_OVER_K[] = {
    0.3224670334241132,      // 0x3FD4A34CC4A60FA6
    0.0673523010531981,      // 0x3FB13E001A557607
    0.020580808427784546,    // 0x3F951322AC7D8483
    0.007385551028673986,    // 0x3F7E404FC218F5F2
    0.0028905103307415234,   // 0x3F67ADD6EADB6C30
    0.001192753911703261,    // 0x3F538AC5C2BF8E08
    0.0005096695247430425,   // 0x3F40B36AF86396E9
    0.00022315475845357939,  // 0x3F2D3FD4C76D2FC8
    9.945751278180853e-05,   // 0x3F1A127B0F17D65A
    4.492623673813314e-05,   // 0x3F078DE5BD7C81EF
    2.050721277567069e-05,   // 0x3EF580DCEE66EB02
    9.439488275268397e-06,   // 0x3EE3CBC963CE2243
    4.374866789907488e-06,   // 0x3ED2597A39F34AAC
    2.039215753801366e-06,   // 0x3EC11B2EB7679541
    9.55141213040742e-07,    // 0x3EB0064CDEB22F0F
    4.492469198764566e-07,   // 0x3E9E2600D93CFD2F
    2.1207184805554665e-07,  // 0x3E8C76BBB3F07A4D
    1.0043224823968099e-07,  // 0x3E7AF5A6CBBF8A97
    4.7698101693639804e-08,  // 0x3E699B93C2070B0F
    2.2711094608943164e-08,  // 0x3E5862C734DF3EAC
    1.0838659214896955e-08,  // 0x3E47469DACCFADCD
    5.183475041970047e-09,   // 0x3E36434A8447AEAD
    2.4836745438024785e-09,  // 0x3E2555A877FFD2C3
    1.1921401405860912e-09,  // 0x3E147B1679258D0E
    5.731367241678862e-10,   // 0x3E03B15D2B2FC10C
    2.7595228851242334e-10,  // 0x3DF2F69A9FABE3E0
    1.330476437424449e-10,   // 0x3DE24932A337434C
};
constexpr int ZETA_M1_TERMS = 27;
// 1 - EULER.
constexpr double ONE_MINUS_EULER = 1.0 - EULER;  // 0x3FDB0EE6072093CE, exact
constexpr double ZETA_SERIES_UP_TO = 0.1;
constexpr double SHIFTED_FROM = 0.5;
constexpr int SERIES_MAX_TERMS = 1 << 12;

// ln Gamma(2 + c) - (1 - EULER) c for |c| <= 1/2.
double log_gamma_2p_rest(double c)
{
    double p = 0.0;
    for (int k = ZETA_M1_TERMS - 1; k >= 0; --k) p = ZETA_M1_OVER_K[k] - c * p;
    return (c * c) * p;
}

// ln Gamma(1 + b) for 0 < b < 1, to about 1e-17 absolute (what enters 1 - T0
// as it is): up to 0.1 its own series; up to 1/2 ln Gamma(2 + b) - ln(1 + b),
// the logarithm as a pair; beyond, ln Gamma(2 + c) at c = b - 1 (exact), where
// ln Gamma(1 + b) = ln Gamma(2 + c) with no logarithm at all.
double log_gamma_1p(double b)
{
    if (b <= ZETA_SERIES_UP_TO) {
        double p = 0.0;
        for (int k = 15; k >= 0; --k) p = ZETA_OVER_K[k] - b * p;  // sum_{k>=2} (-b)^(k-2) zeta(k)/k
        return b * (b * p - EULER);
    }
    if (b <= SHIFTED_FROM) {
        const TwoDouble l = td_log1p({b, 0.0});
        return ((ONE_MINUS_EULER * b - l.hi) + log_gamma_2p_rest(b)) - l.lo;
    }
    const double c = b - 1.0;
    return ONE_MINUS_EULER * c + log_gamma_2p_rest(c);
}

// ln Gamma(a + b) - ln Gamma(a) - b ln z for a small b, in proportion to b,
// with z = a + n >= 10 the shifted a it sets.
double log_gamma_ratio_rest(double a, double b, double& z_out)
{
    double shift = 0.0;  // sum of ln(1 + b/(a + k)) over the shift
    double z = a;
    while (z < STIRLING_FROM) {
        shift = shift + crmath::log1p(b / z);
        z = z + 1.0;
    }
    z_out = z;
    // (z + b - 1/2) ln(z + b) - (z - 1/2) ln z - b = b ln z + b ln(1 + b/z) + (z - 1/2) L(b/z) - b/(2z),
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
    return (((b * l1 + (z - 0.5) * log1pmx(r)) - b / (2.0 * z)) + mu) - shift;
}

}  // namespace

double beta_small_b(double a, double b, double y)
{
    // b ln y + b ln z as b ln(z y), z y as a pair: for a large a the two are
    // large and of opposite sign, their sum near 0.
    double z;
    const double rest = log_gamma_ratio_rest(a, b, z);
    const TwoDouble zy = crmath::two_prod(z, y);
    const TwoDouble lzy = td_add(crmath::log_pair(zy.hi), zy.lo / zy.hi);
    const double l0 = ((b * lzy.hi + b * lzy.lo) + rest) - log_gamma_1p(b);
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
