// The baseline cross-sum kernel: x86-64's SSE2 (two lanes), or plain doubles.
#include "fp_strict.h"
// Opened before the tile header, so the templates it brings in are compiled under the same
// floating-point rules.
NUMTBX_FP_STRICT_BEGIN

#include "pair_kernel_tile.h"

void pair_kernels::cross_baseline(const double* panels, size_t n, size_t a0, size_t a1, const double* panel,
                                  double* sums)
{
    // The leading 2 is the lane count, where the AVX2 and AVX-512 kernels pass 4 and 8.
    cross_block<2, 4, 2>(panels, n, a0, a1, panel, sums);
}

void pair_kernels::cross_rows_baseline(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                                     const double* panel, double* sums)
{
    // Keep these template arguments equal to those of cross_baseline, as the other two kernels do
    // with theirs.
    cross_rows<2, 4, 2>(panels, n, i0, i1, a0, a1, panel, sums);
}

void pair_kernels::correlations_baseline(const double* sums, size_t rows, double count, const double* ga,
                                 const double* gb, double* forward, double* backward)
{
    correlations<2>(sums, rows, count, ga, gb, forward, backward);
}

NUMTBX_FP_STRICT_END
