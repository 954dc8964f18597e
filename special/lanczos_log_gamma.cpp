#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "lanczos_log_gamma.h"

#include "crmath.h"

namespace {

// c_j, divided by x + j.
constexpr double LG_SERIES[6] = {
    76.18009172947146,     // 0x40530B869F76170A
    -86.50532032941678,    // 0xC055A0572B143656
    24.01409824083091,     // 0x4038039BF13B4CC6
    -1.231739572450155,    // 0xBFF3B5348DCDCC8C
    0.001208650973866179,  // 0x3F53CD7319EC12D8
    -5.395239384953e-06,   // 0xBED6A1181C0E9888
};
constexpr double LG_C0 = 1.000000000190015;  // 0x3FF00000000D0EC7
// One unit in the last place above the double nearest sqrt(2 pi)
// (0x40040D931FF62705), which a run-time sqrt(2 pi) would give instead.
constexpr double LG_SCALE = 2.5066282746310007;  // 0x40040D931FF62706
constexpr double LG_SHIFT = 5.5;  // 0x4016000000000000
constexpr double LG_HALF = 0.5;   // 0x3FE0000000000000

}  // namespace

double lanczos_log_gamma(double x)
{
    double s = LG_SERIES[0] / (x + 1.0);
    for (int j = 2; j <= 6; ++j) s = s + LG_SERIES[j - 1] / (x + j);
    const double ser = s + LG_C0;
    const double q = (ser * LG_SCALE) / x;
    const double u = x + LG_SHIFT;
    const double w = x + LG_HALF;
    return crmath::log(q) + ((w * crmath::log(u)) - u);
}

NUMTBX_FP_STRICT_END
