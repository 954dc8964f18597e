// ln(1 + x) for binary64, faithfully rounded (error below one unit in the
// last place; not always the nearest double).
//
// w = 1 + x rounded; its rounding error t = x - (w - 1) is exact (w - 1 is
// exact for every w below 2^53), and ln(1 + x) = ln w + ln(1 + t/w) with
// |t/w| <= 2^-53, so ln w + t/w is within 2^-106 of the value. ln w is our
// correctly rounded log; the sum adds one more rounding.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <limits>

#include "crmath.h"

namespace crmath {

double log1p(double x)
{
    if (!(x > -1.0)) {
        if (x == -1.0) return -std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();  // x < -1 or NaN
    }
    if (x == std::numeric_limits<double>::infinity()) return x;
    const double w = 1.0 + x;
    // |x| below 2^-53: ln(1 + x) = x (1 - x/2 + ...) rounds to x; keeps -0.
    if (w == 1.0) return x;
    const double t = x - (w - 1.0);
    return log(w) + t / w;
}

}  // namespace crmath

NUMTBX_FP_STRICT_END
