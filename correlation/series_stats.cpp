#include "series_stats.h"

#include <cmath>

#include "fisher_z.h"

namespace {

// 1e-20, added to both standard deviations and to 1 + r and 1 - r: a series
// whose centred values are all 0 gives r = 0 rather than 0/0, and r = +-1
// gives finite z and t.
constexpr double PAIRSTAT_GUARD = 1e-20;  // 0x3BC79CA10C924223

double mean(const double* v, size_t n, double count)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum = sum + v[i];
    return sum / count;
}

}  // namespace

SeriesStats series_stats(const double* x, const double* y, size_t n, double df)
{
    const double count = static_cast<double>(n);
    const double mx = mean(x, n, count);
    const double my = mean(y, n, count);

    // One fused pass; each sum still adds its terms in index order.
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
    s.r = ((sxy / count) / (sx + PAIRSTAT_GUARD)) / (sy + PAIRSTAT_GUARD);
    const double p = (1.0 + s.r) + PAIRSTAT_GUARD;
    const double q = (1.0 - s.r) + PAIRSTAT_GUARD;
    s.z = fisher_z(s.r, PAIRSTAT_GUARD);
    s.t = std::sqrt(df / (q * p)) * s.r;
    return s;
}
