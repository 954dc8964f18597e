// pairstats on data with missing values (NaN): the rows of every pair, or
// the rows complete in all columns, each entry with the bits that
// series_stats gives on exactly the rows it used.
#pragma once

#include <cstddef>
#include <vector>

#include "pair_stats.h"

// Pairs with fewer rows than this give NaN in r, z and t.
constexpr size_t MISSING_MIN_ROWS = 3;

// The df of an entry: the one given, or rows used - 2 (df_default).
struct PairDf {
    bool df_default = false;
    double df = 0.0;
    double of(double rows) const { return df_default ? rows - 2.0 : df; }
};

// As pair_stats, but entry (i, j) is series_stats on the rows m where
// column i of x and column j of y (of x when y is null) are both not NaN:
// the bits of pairstat(x(m, i), y(m, j), df_ij), NaN for fewer than
// MISSING_MIN_ROWS rows. rows (p-by-q, column-major as out, may be
// null) gets the count of m. Pairs of columns without NaN go through
// pair_stats, the others through the pairwise kernel, lanes across pairs.
// kernel as in pair_stats, for both paths (the pairwise kernel of AVX-512
// is AVX2's); every kernel gives the same bits. Throws as pair_stats does.
void pair_stats_pairwise(const double* x, size_t p, const double* y, size_t q, size_t n, const PairDf& df,
                         const PairStatsOutputs& out, double* rows, unsigned threads,
                         PairKernel kernel = PairKernel::Best);

// The rows of x (and y) without a NaN in any column, copied into kept_x
// (and kept_y), n-by-p (n-by-q) column-major, and x (y) pointed at the
// copy; returns their count. Copies nothing when every row is complete (x
// and y stay as they are then).
size_t complete_rows(const double*& x, size_t p, const double*& y, size_t q, size_t n, std::vector<double>& kept_x,
                     std::vector<double>& kept_y);
