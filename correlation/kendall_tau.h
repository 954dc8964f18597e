// Kendall's tau-b of two series from exact counts of their pairs, found by
// merge sorting (Knight's method): O(n log n) per pair of series.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A series made ready for every pair it is in: done once per series.
struct KendallSeries {
    std::vector<uint32_t> order;  // the rows by value, ties by row
    std::vector<uint32_t> rank;   // the dense rank of each row: 0 for the least, equal values equal ranks
    uint64_t tied_pairs = 0;      // sum over tie groups of t (t - 1) / 2
    double ties_v = 0.0;          // sum of t (t - 1) (2t + 5), exact below 2^53
    double ties_1 = 0.0;          // sum of t (t - 1)
    double ties_2 = 0.0;          // sum of t (t - 1) (t - 2)
    bool has_nan = false;         // then nothing else is filled in
};

// x[0 .. n), n < 2^32. std::bad_alloc when the memory cannot be had.
void kendall_series(const double* x, size_t n, KendallSeries& out);

// The counts of one pair of series of n values: n0 = n (n - 1) / 2 pairs of
// rows, those tied in x, in y and in both, and the discordant ones (neither
// tied). Concordant = n0 - tied_x - tied_y + tied_both - discordant.
struct KendallCounts {
    uint64_t n = 0;
    uint64_t pairs = 0;
    uint64_t tied_x = 0;
    uint64_t tied_y = 0;
    uint64_t tied_both = 0;
    uint64_t discordant = 0;
};

// Working memory of one thread: two arrays of n entries.
struct KendallScratch {
    std::vector<uint32_t> a, b;
};

KendallCounts kendall_counts(const KendallSeries& x, const KendallSeries& y, size_t n, KendallScratch& scratch);

enum class KendallTail { Both, Right, Left };

struct KendallStats {
    double r;  // tau-b
    double z;  // Fisher's z of r, as for Pearson's r
    double t;  // the normal score of n_c - n_d, with the variance corrected for ties
    double p;  // the p-value of the tail asked for
};

// tau-b = (n_c - n_d) / sqrt((n0 - tied_x) (n0 - tied_y)), in that order:
// n_c - n_d and each factor are exact integers (below 2^53), so r is within
// 1.5 units in the last place of the exact value, and is kept within [-1, 1].
// A constant series (or n < 2) gives NaN for all four: tau-b is 0/0 there.
// The p-value is exact (the null distribution of the number of inversions
// of a random permutation) when neither series has ties and n <= 33 or the
// discordant pairs are at most 1 from either end; else the normal tail of t.
// Right is the tail of positive tau. The same for (x, y) as for (y, x), bit
// for bit.
KendallStats kendall_stats(const KendallCounts& c, const KendallSeries& x, const KendallSeries& y,
                           KendallTail tail);

// Pr(D <= m) for the number D of inversions of a random permutation of n
// values (every permutation equally likely): exact counts (Mahonian numbers)
// over n! for n <= 33, closed forms for m <= 1 and m >= n (n - 1) / 2 - 2 at
// any n; NaN elsewhere.
double inversions_cdf(uint64_t n, uint64_t m);
