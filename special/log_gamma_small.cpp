#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log_gamma_small.h"

#include "crmath.h"
#include "stirling_tail.h"
#include "two_double.h"

namespace {

// ln(2 pi) / 2 as hi + lo.
constexpr double HALF_LN_2PI_HI = 0.9189385332046728;      // 0x3FED67F1C864BEB5
constexpr double HALF_LN_2PI_LO = -3.8782941580672414e-17;  // 0xBC865B5A1B7FF5DF
constexpr double SHIFT_TO = 10.0;
// ln Gamma(1/2) = ln(pi) / 2 as hi + lo: Student's t asks for it on every call.
constexpr double LN_GAMMA_HALF_HI = 0.5723649429247001;     // 0x3FE250D048E7A1BD
constexpr double LN_GAMMA_HALF_LO = 5.132975581353913e-18;  // 0x3C57ABF2AD8D5088

}  // namespace

TwoDouble log_gamma_small(double q)
{
    if (q == 0.5) return {LN_GAMMA_HALF_HI, LN_GAMMA_HALF_LO};
    // The product in doubles: n <= 10 roundings, below 2^-50 in its logarithm.
    double product = 1.0;
    double n = 0.0;
    while (q + n < SHIFT_TO) {
        product = product * (q + n);
        n = n + 1.0;
    }
    const double z = q + n;
    const double dz = q - (z - n);  // exact: what rounding q + n left out
    const TwoDouble lz = td_log(z);
    const double psi = lz.hi - 0.5 / z;  // ln Gamma's derivative at z, to 1/(12 z^2)
    TwoDouble sum = td_mul(lz, z - 0.5);
    sum = td_add(sum, -z);
    sum = td_add(sum, TwoDouble{HALF_LN_2PI_HI, HALF_LN_2PI_LO});
    sum = td_add(sum, stirling_tail(z) + psi * dz);
    return td_add(sum, -crmath::log(product));
}

NUMTBX_FP_STRICT_END
