// Pearson's r of two equally long series, with Fisher's z and Student's t.
#pragma once

#include <cstddef>

struct SeriesStats {
    double r;
    double z;
    double t;
};

// x and y hold n >= 1 values each, in storage order; df enters only t.
SeriesStats series_stats(const double* x, const double* y, size_t n, double df);
