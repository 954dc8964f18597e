#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "log_gamma_small.h"

#include "crmath.h"
#include "log_gamma_table.h"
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
// The table's last centre, 10: from here on Stirling's series.
constexpr double TABLE_BELOW = 10.0;
// Below this ln q is taken to 2^-70 of itself, above it to 2^-61 (|ln q|
// at most 7, so within 4e-18).
constexpr double QUICK_LOG_FROM = 9.765625e-4;  // 2^-10, 0x3F50000000000000

// ln Gamma(c + h) from the row of c, |h| <= 1/32 exact: C0 + C1 h as
// pairs, the rest, below 1e-3, in doubles (Estrin's order, a fixed one).
TwoDouble taylor(const double* row, double h)
{
    const double h2 = h * h, h4 = h2 * h2, h8 = h4 * h4;
    const double* c = row + 4;  // C2 ...
    const double p0 = c[0] + c[1] * h, p1 = c[2] + c[3] * h, p2 = c[4] + c[5] * h;
    const double p3 = c[6] + c[7] * h, p4 = c[8] + c[9] * h;
    const double q0 = p0 + p1 * h2, q1 = p2 + p3 * h2, q2 = p4 + c[10] * h2;
    const double rest = (q0 + q1 * h4) + q2 * h8;
    const TwoDouble linear = crmath::two_prod(row[2], h);
    const double low = (row[1] + linear.lo) + (h2 * rest + row[3] * h);
    const TwoDouble s = crmath::two_sum(row[0], linear.hi);
    return crmath::two_sum(s.hi, s.lo + low);
}

}  // namespace

TwoDouble log_gamma_small(double q)
{
    if (q == 0.5) return {LN_GAMMA_HALF_HI, LN_GAMMA_HALF_LO};
    if (q < TABLE_BELOW) {
        // The nearest centre j/16 (to within rounding: |h| stays within
        // 1/32 and a unit); h = q - j/16 is exact (Sterbenz), and below 1
        // the row of 1 + j/16 gives ln Gamma(1 + q), 1 + q never rounded.
        const int j = static_cast<int>(q * LOG_GAMMA_STEPS + 0.5);
        const double h = q - static_cast<double>(j) / LOG_GAMMA_STEPS;
        if (q >= 1.0) return taylor(LOG_GAMMA_TAYLOR[j - LOG_GAMMA_FIRST], h);
        const TwoDouble g1 = taylor(LOG_GAMMA_TAYLOR[j], h);
        const TwoDouble lq = q >= QUICK_LOG_FROM ? crmath::log_quick(q) : crmath::log_pair(q);
        return td_add(g1, {-lq.hi, -lq.lo});
    }
    // Stirling's series at z = q: (z - 1/2) ln z - z + ln(2 pi)/2 + mu(z).
    const TwoDouble lz = crmath::log_pair(q);
    TwoDouble sum = td_mul(lz, q - 0.5);
    sum = td_add(sum, -q);
    sum = td_add(sum, TwoDouble{HALF_LN_2PI_HI, HALF_LN_2PI_LO});
    return td_add(sum, stirling_tail(q));
}

NUMTBX_FP_STRICT_END
