// The AVX-512 cross-sum kernel (eight lanes, 32 registers). AVX-512F has
// fused multiply-adds of its own; fp_strict.h keeps them out.
// Called only where the CPU and the system support AVX-512F.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cstddef>

#if defined(__GNUC__) && !defined(__clang__)
#  pragma GCC target("avx512f")
#endif
#include "pair_kernel_tile.h"

#if defined(NUMTBX_PAIR_KERNELS_X86)

void pair_kernels::cross_avx512(const double* panels, size_t n, size_t a0, size_t a1, const double* panel,
                                double* sums)
{
    cross_block<8, 3, 8>(panels, n, a0, a1, panel, sums);
}

void pair_kernels::cross_rows_avx512(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                                     const double* panel, double* sums)
{
    cross_rows<8, 3, 8>(panels, n, i0, i1, a0, a1, panel, sums);
}

void pair_kernels::correlations_avx512(const double* sums, size_t rows, double count, const double* ga,
                                 const double* gb, double* forward, double* backward)
{
    correlations<8>(sums, rows, count, ga, gb, forward, backward);
}
#endif

NUMTBX_FP_STRICT_END
