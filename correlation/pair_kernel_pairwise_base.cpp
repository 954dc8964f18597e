// The pairwise kernel for any CPU (two lanes on x86-64's baseline SSE2).
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "pair_kernel_pairwise.h"

void pairwise_kernels::pairwise_baseline(const double* a, const double* panel, size_t n, PairwiseSums& out)
{
    pairwise_sums_of<2>(a, panel, n, out);
}

NUMTBX_FP_STRICT_END
