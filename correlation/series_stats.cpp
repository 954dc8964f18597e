#include "series_stats.h"

#include <cstdint>
#include <cstring>

namespace {

uint64_t bits_of(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

}  // namespace

double series_mean(const double* x, size_t n)
{
    const uint64_t x0 = bits_of(x[0]);
    double sum = 0.0;
    uint64_t varies = 0;
    for (size_t i = 0; i < n; ++i) {
        sum = sum + x[i];
        varies |= bits_of(x[i]) ^ x0;
    }
    return varies != 0 ? sum / static_cast<double>(n) : x[0];
}

SeriesStats series_stats(const double* x, const double* y, size_t n, double df)
{
    const double count = static_cast<double>(n);

    // Both sums in one pass: two independent chains, each in index order.
    // Whether every element equals the first is gathered beside them in
    // integer registers, off the chains: such a series has that element as
    // its mean exactly, where the rounded sum divided by n may miss it and
    // leave rounding noise to be correlated. Comparing bit patterns only
    // differs from == for mixed zeros, whose mean is exact anyway, and for
    // NaN, which gives NaN either way. series_mean is the same for one series.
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

    SeriesStats s;
    s.r = correlation_of_sums(sxy, count, guarded_deviation(sxx, count), guarded_deviation(syy, count));
    s.z = fisher_z_of(s.r);
    s.t = student_t_of(s.r, df);
    return s;
}
