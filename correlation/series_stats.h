// Pearson's r of two equally long series, with Fisher's z and Student's t.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fisher_z.h"

struct SeriesStats {
    double r;
    double z;
    double t;
};

// x and y hold n >= 1 values each, in storage order; df enters only t.
SeriesStats series_stats(const double* x, const double* y, size_t n, double df);

// The pieces of series_stats in its order, shared with pairstats, which forms
// the sums per column and per pair and must give the same bits.

// 1e-20, added to 1 + r and 1 - r so that r = +-1 gives finite z and t, and
// to a standard deviation that is exactly 0 so that a series whose centred
// values are all 0 gives r = 0 rather than 0/0. Added only then: on any other
// deviation it would bias r by about 1e-20 / s.
constexpr double PAIRSTAT_GUARD = 1e-20;  // 0x3BC79CA10C924223

// The mean of x[0 .. n), n >= 1: the sum in index order over n, or x[0] when
// every element has the bits of x[0] (series_stats says why).
double series_mean(const double* x, size_t n);

// The standard deviation of a series from its sum of squared deviations,
// with the guard on exactly 0.
inline double guarded_deviation(double sum_squares, double count)
{
    const double s = std::sqrt(sum_squares / count);
    return s == 0.0 ? s + PAIRSTAT_GUARD : s;
}

// r from the cross sum and the guarded deviations of x (gx) and y (gy).
// Rounding can carry r just past +-1, where z and t would be NaN. The
// argument order keeps a NaN r: max and min return their first argument
// when a comparison is false.
inline double correlation_of_sums(double sum_xy, double count, double gx, double gy)
{
    const double r = ((sum_xy / count) / gx) / gy;
    return std::min(std::max(r, -1.0), 1.0);
}

inline double fisher_z_of(double r)
{
    return fisher_z(r, PAIRSTAT_GUARD);
}

// sqrt, where rsignif's t takes the power 0.5: the two differ at a ratio
// of -0 (sqrt gives -0, the power +0) and -Inf (NaN against +Inf), so
// neither may be rewritten as the other.
inline double student_t_of(double r, double df)
{
    const double p = (1.0 + r) + PAIRSTAT_GUARD;
    const double q = (1.0 - r) + PAIRSTAT_GUARD;
    return std::sqrt(df / (q * p)) * r;
}
