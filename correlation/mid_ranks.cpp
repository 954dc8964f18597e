/*
 * Ranks a series by sorting row indices rather than values, then walks runs of equal values and
 * writes each run's mean rank back through the indices.
 */
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "mid_ranks.h"

#include <algorithm>
#include <cmath>
#include <limits>

void mid_ranks(const double* x, size_t n, double* ranks, std::vector<size_t>& order)
{
    for (size_t i = 0; i < n; ++i)
        if (std::isnan(x[i])) {
            std::fill(ranks, ranks + n, std::numeric_limits<double>::quiet_NaN());
            return;
        }
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // The NaN scan above keeps this a valid ordering; ties may land in any order, since they share
    // one rank.
    std::sort(order.begin(), order.end(), [x](size_t a, size_t b) { return x[a] < x[b]; });
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && x[order[last]] == x[order[first]]) ++last;
        // Positions first .. last - 1 hold ranks first + 1 .. last; their mean.
        const double rank = static_cast<double>(first + 1 + last) * 0.5;
        // For 5, 7, 7, 9 the sevens have first = 1, last = 3, so both get (2 + 3) * 0.5 = 2.5.
        for (size_t k = first; k < last; ++k) ranks[order[k]] = rank;
        first = last;
    }
}

NUMTBX_FP_STRICT_END
