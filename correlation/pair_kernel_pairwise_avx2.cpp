// The AVX2 pairwise kernel (four lanes). AVX2 only, not FMA: a fused
// multiply-add would round once where the written order rounds twice.
// Called only where the CPU and the system support AVX2.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__)
#  pragma GCC target("avx2")
#endif
#include "pair_kernel_pairwise.h"

#if defined(NUMTBX_PAIR_KERNELS_X86)
void pairwise_kernels::pairwise_avx2(const double* a, const double* panel, size_t n, PairwiseSums& out)
{
    pairwise_sums_of<4>(a, panel, n, out);
}
#endif

NUMTBX_FP_STRICT_END
