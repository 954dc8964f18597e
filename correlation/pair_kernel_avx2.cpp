// The AVX2 cross-sum kernel (four lanes). AVX2 only, not FMA: a fused
// multiply-add would round once where the written order rounds twice.
// Called only where the CPU and the system support AVX2.
#include <cstddef>

#if defined(__GNUC__)
#  pragma GCC target("avx2")
#endif
#include "pair_kernel_tile.h"

void pair_kernels::cross_avx2(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums)
{
    cross_block<4, 2, 4>(panels, n, a0, a1, panel, sums);
}

void pair_kernels::correlations_avx2(const double* sums, size_t rows, double count, const double* ga,
                                 const double* gb, double* forward, double* backward)
{
    correlations<4>(sums, rows, count, ga, gb, forward, backward);
}
