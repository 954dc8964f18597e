#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log1pmx.h"

#include <cmath>

#include "crmath.h"
#include "probability_constants.h"

namespace {

// With |s| <= 1/3 the first term of the series past INV_ODD's 17 is below
// 2^-56 of the sum.
constexpr int SERIES_TERMS = INV_ODD_TERMS;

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
