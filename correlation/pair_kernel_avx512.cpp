// The AVX-512 cross-sum kernel (eight lanes, 32 registers). AVX-512F has
// fused multiply-adds of its own; -ffp-contract=off keeps them out.
// Called only where the CPU and the system support AVX-512F.
#include <cstddef>

#if defined(__GNUC__)
#  pragma GCC target("avx512f")
#endif
#include "pair_kernel_tile.h"

void pair_kernels::cross_avx512(const double* panels, size_t n, size_t a0, size_t a1, const double* panel,
                                double* sums)
{
    cross_block<8, 3, 8>(panels, n, a0, a1, panel, sums);
}

void pair_kernels::correlations_avx512(const double* sums, size_t rows, double count, const double* ga,
                                 const double* gb, double* forward, double* backward)
{
    correlations<8>(sums, rows, count, ga, gb, forward, backward);
}
