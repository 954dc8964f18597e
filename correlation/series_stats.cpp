#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "series_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fisher_z.h"

namespace {

// 1e-20, added to 1 + r and 1 - r so that r = +-1 gives finite z and t, and
// to a standard deviation that is exactly 0 so that a series whose centred
// values are all 0 gives r = 0 rather than 0/0. Added only then: on any other
// deviation it would bias r by about 1e-20 / s.
constexpr double PAIRSTAT_GUARD = 1e-20;  // 0x3BC79CA10C924223

uint64_t bits_of(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

double guarded(double s)
{
    return s == 0.0 ? s + PAIRSTAT_GUARD : s;
}

}  // namespace

SeriesStats series_stats(const double* x, const double* y, size_t n, double df)
{
    const double count = static_cast<double>(n);

    // Both sums in one pass: two independent chains, each in index order.
    // Whether every element equals the first is gathered beside them in
    // integer registers, off the chains: such a series has that element as
    // its mean exactly, where the rounded sum divided by n may miss it and
    // leave rounding noise to be correlated. Comparing bit patterns only
    // differs from == for mixed zeros, whose mean is exact anyway, and for
    // NaN, which gives NaN either way.
    const uint64_t x0 = bits_of(x[0]), y0 = bits_of(y[0]);
    double sumx = 0.0, sumy = 0.0;
    uint64_t xvaries = 0, yvaries = 0;
    for (size_t i = 0; i < n; ++i) {
        sumx = sumx + x[i];
        sumy = sumy + y[i];
        xvaries |= bits_of(x[i]) ^ x0;
        yvaries |= bits_of(y[i]) ^ y0;
    }
    const double mx = xvaries != 0 ? sumx / count : x[0];
    const double my = yvaries != 0 ? sumy / count : y[0];

    // The three deviation sums in a second pass, each in index order.
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxx = sxx + dx * dx;
        syy = syy + dy * dy;
        sxy = sxy + dx * dy;
    }
    const double sx = std::sqrt(sxx / count);
    const double sy = std::sqrt(syy / count);

    SeriesStats s;
    const double r = ((sxy / count) / guarded(sx)) / guarded(sy);
    // Rounding can carry r just past +-1, where z and t would be NaN. The
    // argument order keeps a NaN r: max and min return their first argument
    // when a comparison is false.
    s.r = std::min(std::max(r, -1.0), 1.0);
    const double p = (1.0 + s.r) + PAIRSTAT_GUARD;
    const double q = (1.0 - s.r) + PAIRSTAT_GUARD;
    s.z = fisher_z(s.r, PAIRSTAT_GUARD);
    // sqrt, where rsignif's t takes the power 0.5: the two differ at a ratio
    // of -0 (sqrt gives -0, the power +0) and -Inf (NaN against +Inf), so
    // neither may be rewritten as the other.
    s.t = std::sqrt(df / (q * p)) * s.r;
    return s;
}

NUMTBX_FP_STRICT_END
