// The kernels of pairstats's 'Rows', 'pairwise': the sums of one column
// against a packed panel, each pair over the rows where both are not NaN.
// Every kernel gives the same bits (pair_kernel_pairwise.h).
#pragma once

#include <cstddef>

#include "pair_kernels.h"  // NUMTBX_PAIR_KERNELS_X86

namespace pairwise_kernels {

// Columns of one packed panel: row i of the panel holds element i of each
// of its columns, at panel[i * PAIRWISE_WIDTH + b]; padding columns are NaN.
constexpr size_t PAIRWISE_WIDTH = 8;

// Per panel column b: the rows both series have, and the deviation sums of
// the pair over them (saa of the column, sbb of the panel's, sab the cross).
struct PairwiseSums {
    double count[PAIRWISE_WIDTH];
    double saa[PAIRWISE_WIDTH];
    double sbb[PAIRWISE_WIDTH];
    double sab[PAIRWISE_WIDTH];
};

// a: n values of one column; panel: n rows of PAIRWISE_WIDTH values.
using PairwiseKernel = void (*)(const double* a, const double* panel, size_t n, PairwiseSums& out);

void pairwise_baseline(const double* a, const double* panel, size_t n, PairwiseSums& out);
#if defined(NUMTBX_PAIR_KERNELS_X86)
void pairwise_avx2(const double* a, const double* panel, size_t n, PairwiseSums& out);
#endif

}  // namespace pairwise_kernels
