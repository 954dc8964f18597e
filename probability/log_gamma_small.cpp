#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log_gamma_small.h"

#include "crmath.h"
#include "probability_constants.h"
#include "stirling_tail.h"
#include "two_double.h"

namespace {

// ln(2 pi) / 2 as hi + lo.
constexpr double HALF_LN_2PI_HI = 0.9189385332046728;      // 0x3FED67F1C864BEB5
constexpr double HALF_LN_2PI_LO = -3.8782941580672414e-17;  // 0xBC865B5A1B7FF5DF
// ln Gamma(1/2) = ln(pi) / 2 as hi + lo: Student's t asks for it on every call.
constexpr double LN_GAMMA_HALF_HI = 0.5723649429247001;     // 0x3FE250D048E7A1BD
constexpr double LN_GAMMA_HALF_LO = 5.132975581353913e-18;  // 0x3C57ABF2AD8D5088
// ln(21/2) as hi + lo, the centre of [10, 11).
constexpr double CENTRE = 10.5;
constexpr double LN_CENTRE_HI = 2.3513752571634776;      // 0x4002CF9DD4B12035
constexpr double LN_CENTRE_LO = 7.035472405308644e-17;   // 0x3C94474329C2309E

// ln z for z in [10, 11] as a pair: ln(21/2) + 2 atanh(s), s = (z - 21/2) /
// (z + 21/2), z - 21/2 exact and |s| <= 1/41. s carries two roundings, a
// relative 2^-52 that is below 1.1e-17 of the logarithm; the first term of
// the series left out, 2 s^11 / 11, is below 4e-19. Cheaper than a
// logarithm as a pair, with (z - 1/2) ln z still off by under 1e-16.
TwoDouble log_near_centre(double z)
{
    const double t = (z - CENTRE) / (z + CENTRE);
    const double t2 = t * t;
    const double l = 2.0 * t + (2.0 * t) * (t2 * (INV_ODD[0] + t2 * (INV_ODD[1] + t2 * (INV_ODD[2] + t2 * INV_ODD[3]))));
    return td_add(TwoDouble{LN_CENTRE_HI, LN_CENTRE_LO}, l);
}

}  // namespace

TwoDouble log_gamma_small(double q)
{
    if (q == 0.5) return {LN_GAMMA_HALF_HI, LN_GAMMA_HALF_LO};
    // The product in doubles: n <= 10 roundings, below 2^-50 in its logarithm.
    double product = 1.0;
    double n = 0.0;
    while (q + n < STIRLING_FROM) {
        product = product * (q + n);
        n = n + 1.0;
    }
    const double z = q + n;
    const double dz = q - (z - n);  // exact: what rounding q + n left out
    // A shift leaves z in [10, 11].
    const TwoDouble lz = n > 0.0 ? log_near_centre(z) : crmath::log_pair(z);
    const double psi = lz.hi - 0.5 / z;  // ln Gamma's derivative at z, to 1/(12 z^2)
    TwoDouble sum = td_mul(lz, z - 0.5);
    sum = td_add(sum, -z);
    sum = td_add(sum, TwoDouble{HALF_LN_2PI_HI, HALF_LN_2PI_LO});
    sum = td_add(sum, stirling_tail(z) + psi * dz);
    return td_add(sum, -crmath::log(product));
}

NUMTBX_FP_STRICT_END
