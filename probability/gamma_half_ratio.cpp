#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "gamma_half_ratio.h"

namespace {

constexpr double SHIFT_BELOW = 10.0;
// (2^(1 - 2k) - 2) B_2k / (2k (2k - 1)), k = 1 ... 8 (mpmath, rounded once).
constexpr double C1 = -0.125;                   // -0x1.0000000000000p-3
constexpr double C2 = 0.005208333333333333;     // 0x1.5555555555555p-8
constexpr double C3 = -0.0015625;               // -0x1.999999999999ap-10
constexpr double C4 = 0.0011858258928571428;    // 0x1.36db6db6db6dbp-10
constexpr double C5 = -0.001681857638888889;    // -0x1.b8e38e38e38e4p-10
constexpr double C6 = 0.0038341175426136365;    // 0x1.f68ba2e8ba2e9p-9
constexpr double C7 = -0.012819730318509616;    // -0x1.a413b13b13b14p-7
constexpr double C8 = 0.059100405375162764;     // 0x1.e426888888889p-5

}  // namespace

GammaHalfRatio gamma_half_ratio(double a)
{
    // Each a + j is one rounding of a, not a sum of rounded steps.
    double num = 1.0, den = 1.0, z = a;
    for (int j = 1; z < SHIFT_BELOW; ++j) {
        num = num * z;
        den = den * (z + 0.5);
        z = a + j;
    }
    const double u = 1.0 / z;
    const double v = u * u;
    const double sigma =
        u * (C1 + v * (C2 + v * (C3 + v * (C4 + v * (C5 + v * (C6 + v * (C7 + v * C8)))))));
    return {num / den, z, sigma};
}

NUMTBX_FP_STRICT_END
