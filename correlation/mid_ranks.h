// Mid-ranks of a series: the ranks of Spearman's correlation.
#pragma once

#include <cstddef>
#include <vector>

// ranks[i] gets the rank of x[i] among x[0 .. n): 1 for the least, n for the
// greatest; values that compare equal (-0 and +0 among them) share the mean
// of the ranks they span, a whole or half number, exact below 2^52 values.
// A NaN anywhere makes every rank NaN. order is working memory (n entries);
// std::bad_alloc when it cannot be had. No host is called.
void mid_ranks(const double* x, size_t n, double* ranks, std::vector<size_t>& order);
