// The register tile of the cross-sum kernels, compiled once per instruction
// set: each kernel file includes it after selecting its target, and its
// internal linkage keeps every copy in the file that made it.
#pragma once

#include <cstddef>

#include "pair_kernels.h"

namespace {

#if defined(__GNUC__)
// L doubles in one vector; element-wise + and * compile to the target's
// vector instructions, one rounding each, never fused (-ffp-contract=off).
template <int L>
struct Lanes {
    typedef double type __attribute__((vector_size(8 * L), aligned(8 * L)));
};
#endif

// MR columns of the block (one broadcast each per row) times NV vectors of
// L panel columns: MR * NV accumulators, each carrying L chains.
template <int L, int NV, int MR>
inline void tile(const double* cols, size_t n, const double* panel, double* sums)
{
#if defined(__GNUC__)
    typedef typename Lanes<L>::type V;
    V acc[MR][NV];
    for (int a = 0; a < MR; ++a)
        for (int v = 0; v < NV; ++v) acc[a][v] = V{} ;
    for (size_t i = 0; i < n; ++i) {
        const V* row = reinterpret_cast<const V*>(panel + i * pair_kernels::PANEL);
        V b[NV];
        for (int v = 0; v < NV; ++v) b[v] = row[v];
        for (int a = 0; a < MR; ++a) {
            const double x = cols[a * n + i];
            V xa;
            for (int l = 0; l < L; ++l) xa[l] = x;
            for (int v = 0; v < NV; ++v) acc[a][v] = acc[a][v] + xa * b[v];
        }
    }
    for (int a = 0; a < MR; ++a)
        for (int v = 0; v < NV; ++v)
            for (int l = 0; l < L; ++l) sums[a * pair_kernels::PANEL + v * L + l] = acc[a][v][l];
#else
    double acc[MR][NV * L] = {};
    for (size_t i = 0; i < n; ++i)
        for (int a = 0; a < MR; ++a)
            for (int b = 0; b < NV * L; ++b)
                acc[a][b] = acc[a][b] + cols[a * n + i] * panel[i * pair_kernels::PANEL + b];
    for (int a = 0; a < MR; ++a)
        for (int b = 0; b < NV * L; ++b) sums[a * pair_kernels::PANEL + b] = acc[a][b];
#endif
}

// The block a0 .. a1 against the whole panel, tile by tile.
template <int L, int NV, int MR>
inline void cross_block(const double* cols, size_t n, size_t a0, size_t a1, const double* panel, double* sums)
{
    static_assert(pair_kernels::PANEL % (L * NV) == 0 && pair_kernels::BLOCK % MR == 0, "tile does not fit");
    for (size_t b = 0; b < pair_kernels::PANEL; b += L * NV)
        for (size_t a = a0; a < a1; a += MR)
            tile<L, NV, MR>(cols + a * n, n, panel + b, sums + (a - a0) * pair_kernels::PANEL + b);
}

}  // namespace
