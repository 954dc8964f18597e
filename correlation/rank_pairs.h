// Spearman's and Kendall's correlations of every pair of columns of one or two
// matrices, on several threads. No host is called.
#pragma once

#include <cstddef>

#include "kendall_tau.h"
#include "pair_stats.h"
#include "pair_stats_pairwise.h"

// Each column of x (n-by-p) and y (n-by-q, null: x itself, q = p) replaced
// by its mid-ranks, then pair_stats: entry (i, j) has the bits of
// series_stats on the two columns of ranks, with df.of(n). With `pairwise`,
// a pair of columns of which one holds a NaN is ranked on its common rows
// only (those where neither is NaN) and has series_stats's bits on those
// ranks with df.of(their count), NaN under MISSING_MIN_ROWS of them; `rows`
// (p-by-q, may be null) then gets each pair's count. Working memory n (p + q)
// doubles. Throws as pair_stats does.
void spearman_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, const PairDf& df,
                    const PairStatsOutputs& out, bool pairwise, double* rows, unsigned threads);

// Where Kendall's results go: p-by-q column-major arrays, null ones skipped.
struct KendallOutputs {
    double* r = nullptr;
    double* z = nullptr;
    double* t = nullptr;
    double* p = nullptr;
};

// kendall_stats of every pair (column i of x, column j of y); with a null y
// each unordered pair is counted once and written to (i, j) and (j, i).
// With `pairwise`, a pair on the rows where neither column is NaN, all NaN
// under MISSING_MIN_ROWS of them; `rows` (may be null) then gets the counts.
// n < 2^32; with a null y, q must be p. Throws std::bad_alloc (working memory: about 8 n (p + q) bytes)
// and std::system_error (a thread), on the calling thread once every worker
// has ended.
void kendall_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, KendallTail tail,
                   const KendallOutputs& out, bool pairwise, double* rows, unsigned threads);

// The thread count the Kendall work is worth: the hardware threads, fewer
// when each would get less than some 1 ms of one core.
unsigned kendall_pairs_threads(size_t p, size_t q, size_t n, bool same);
