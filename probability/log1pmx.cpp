#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log1pmx.h"

#include <cmath>

#include "crmath.h"

namespace {

// 1 / (2k + 3), k = 0 ... 16, the nearest doubles (what the division would
// give, without a division per term): with |s| <= 1/3 the first term left
// out is below 2^-56 of the sum.
constexpr int SERIES_TERMS = 17;
constexpr double INV_ODD[SERIES_TERMS] = {
    0.3333333333333333,   // 0x3FD5555555555555, 1/3
    0.2,                  // 0x3FC999999999999A, 1/5
    0.14285714285714285,  // 0x3FC2492492492492, 1/7
    0.1111111111111111,   // 0x3FBC71C71C71C71C, 1/9
    0.09090909090909091,  // 0x3FB745D1745D1746, 1/11
    0.07692307692307693,  // 0x3FB3B13B13B13B14, 1/13
    0.06666666666666667,  // 0x3FB1111111111111, 1/15
    0.058823529411764705, // 0x3FAE1E1E1E1E1E1E, 1/17
    0.05263157894736842,  // 0x3FAAF286BCA1AF28, 1/19
    0.047619047619047616, // 0x3FA8618618618618, 1/21
    0.043478260869565216, // 0x3FA642C8590B2164, 1/23
    0.04,                 // 0x3FA47AE147AE147B, 1/25
    0.037037037037037035, // 0x3FA2F684BDA12F68, 1/27
    0.034482758620689655, // 0x3FA1A7B9611A7B96, 1/29
    0.03225806451612903,  // 0x3FA0842108421084, 1/31
    0.030303030303030304, // 0x3F9F07C1F07C1F08, 1/33
    0.02857142857142857,  // 0x3F9D41D41D41D41D, 1/35
};

}  // namespace

double log1pmx(double u)
{
    if (!(std::fabs(u) <= 0.5)) {
        if (u == INFINITY) return -INFINITY;
        return crmath::log1p(u) - u;  // NaN and u < -1 give NaN
    }
    const double s = u / (2.0 + u);
    const double s2 = s * s;
    double p = INV_ODD[SERIES_TERMS - 1];
    for (int k = SERIES_TERMS - 2; k >= 0; --k) p = INV_ODD[k] + s2 * p;
    return -(u * u) / (2.0 + u) + 2.0 * (s * s2) * p;
}

NUMTBX_FP_STRICT_END
