// The AVX2 cross-sum kernel (four lanes). AVX2 only, not FMA: a fused
// multiply-add would round once where the written order rounds twice.
// Called only where the CPU and the system support AVX2.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cstddef>

#if defined(__GNUC__) && !defined(__clang__)
#  pragma GCC target("avx2")
#endif
#include "pair_kernel_tile.h"

#if defined(NUMTBX_PAIR_KERNELS_X86)

void pair_kernels::cross_avx2(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums)
{
    cross_block<4, 3, 4>(panels, n, a0, a1, panel, sums);
}

void pair_kernels::cross_rows_avx2(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                                     const double* panel, double* sums)
{
    cross_rows<4, 3, 4>(panels, n, i0, i1, a0, a1, panel, sums);
}

void pair_kernels::correlations_avx2(const double* sums, size_t rows, double count, const double* ga,
                                 const double* gb, double* forward, double* backward)
{
    correlations<4>(sums, rows, count, ga, gb, forward, backward);
}
#endif

NUMTBX_FP_STRICT_END
