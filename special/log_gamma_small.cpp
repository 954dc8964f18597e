#include "log_gamma_small.h"

#include "stirling_tail.h"
#include "two_double.h"

namespace {

// ln(2 pi) / 2 as hi + lo.
constexpr double HALF_LN_2PI_HI = 0.9189385332046728;      // 0x3FED67F1C864BEB5
constexpr double HALF_LN_2PI_LO = -3.8782941580672414e-17;  // 0xBC865B5A1B7FF5DF
constexpr double SHIFT_TO = 10.0;

}  // namespace

TwoDouble log_gamma_small(double q)
{
    TwoDouble product{1.0, 0.0};
    double n = 0.0;
    while (q + n < SHIFT_TO) {
        const TwoDouble f = td_sum(q, n);
        const TwoDouble p = td_mul(product, f.hi);
        product = td_sum(p.hi, p.lo + product.hi * f.lo);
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
    const TwoDouble lp = td_add(td_log(product.hi), product.lo / product.hi);
    return td_add(sum, {-lp.hi, -lp.lo});
}
