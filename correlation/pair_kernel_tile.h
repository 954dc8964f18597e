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
// Aligned as a double only: loads that do not fault on any address, as
// fast as aligned ones where the address is aligned.
template <int L>
struct Lanes {
    typedef double type __attribute__((vector_size(8 * L), aligned(8)));
};
#endif

// Rows [i0, i1) of MR columns of the block (one broadcast each per row;
// column a's element i at a_rows[i * PANEL + a]) times NV vectors of L panel
// columns: MR * NV accumulators, each carrying L chains, taken up from the
// sums of the rows before and put back.
template <int L, int NV, int MR>
inline void tile(const double* a_rows, size_t i0, size_t i1, const double* panel, double* sums)
{
    using pair_kernels::PANEL;
#if defined(__GNUC__)
    // Every loop but the one over i unrolled, so that the accumulators are
    // registers.
    typedef typename Lanes<L>::type V;
    V acc[MR][NV];
#pragma GCC unroll 16
    for (int a = 0; a < MR; ++a)
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) acc[a][v] = *reinterpret_cast<const V*>(sums + a * PANEL + v * L);
    for (size_t i = i0; i < i1; ++i) {
        const V* row = reinterpret_cast<const V*>(panel + i * PANEL);
        V b[NV];
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) b[v] = row[v];
#pragma GCC unroll 16
        for (int a = 0; a < MR; ++a) {
            // The scalar is broadcast to every lane of b[v].
            const double x = a_rows[i * PANEL + a];
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v) acc[a][v] = acc[a][v] + x * b[v];
        }
    }
#pragma GCC unroll 16
    for (int a = 0; a < MR; ++a)
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) *reinterpret_cast<V*>(sums + a * PANEL + v * L) = acc[a][v];
#else
    for (size_t i = i0; i < i1; ++i)
        for (int a = 0; a < MR; ++a)
            for (int b = 0; b < NV * L; ++b)
                sums[a * PANEL + b] = sums[a * PANEL + b] + a_rows[i * PANEL + a] * panel[i * PANEL + b];
#endif
}

// Rows [i0, i1) of the block a0 .. a1 against the panel, taken up from the
// sums and put back: ROWS rows at a time, so that those rows of the panel
// stay in the first-level cache while every tile of the block runs over
// them. Storing a sum and taking it up again changes no bit: each chain goes
// on in index order.
template <int L, int NV, int MR>
inline void cross_rows(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                       const double* panel, double* sums)
{
    using pair_kernels::PANEL;
    static_assert(PANEL % (L * NV) == 0 && pair_kernels::BLOCK % MR == 0, "tile does not fit");
    constexpr size_t ROWS = 64;
    for (size_t r0 = i0; r0 < i1; r0 += ROWS) {
        const size_t r1 = i1 - r0 < ROWS ? i1 : r0 + ROWS;
        for (size_t b = 0; b < PANEL; b += L * NV)
            for (size_t a = a0; a < a1; a += MR)
                tile<L, NV, MR>(panels + (a / PANEL) * PANEL * n + a % PANEL, r0, r1, panel + b,
                                sums + (a - a0) * PANEL + b);
    }
}

// The block a0 .. a1 against the whole panel, from sums of 0.
template <int L, int NV, int MR>
inline void cross_block(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums)
{
    for (size_t e = 0; e < (a1 - a0) * pair_kernels::PANEL; ++e) sums[e] = 0.0;
    cross_rows<L, NV, MR>(panels, n, 0, n, a0, a1, panel, sums);
}

// The correlations of one block against a panel, L lanes at a time. The
// clamp is series_stats's: std::max(r, -1.0) is (r < -1) ? -1 : r and
// std::min(m, 1.0) is (1 < m) ? 1 : m, so a NaN or a -0 stays.
template <int L>
inline void correlations(const double* sums, size_t rows, double count, const double* ga, const double* gb,
                         double* forward, double* backward)
{
    using pair_kernels::PANEL;
#if defined(__GNUC__)
    typedef typename Lanes<L>::type V;
    const V lo = V{} - 1.0, hi = V{} + 1.0;
    for (size_t a = 0; a < rows; ++a) {
#pragma GCC unroll 16
        for (size_t b = 0; b < PANEL; b += L) {
            const size_t e = a * PANEL + b;
            const V c = *reinterpret_cast<const V*>(sums + e) / count;
            const V g = *reinterpret_cast<const V*>(gb + b);
            V f = (c / ga[a]) / g;
            f = f < lo ? lo : f;
            *reinterpret_cast<V*>(forward + e) = hi < f ? hi : f;
            if (backward) {
                V w = (c / g) / ga[a];
                w = w < lo ? lo : w;
                *reinterpret_cast<V*>(backward + e) = hi < w ? hi : w;
            }
        }
    }
#else
    for (size_t a = 0; a < rows; ++a) {
        for (size_t b = 0; b < PANEL; ++b) {
            const size_t e = a * PANEL + b;
            const double c = sums[e] / count;
            double f = (c / ga[a]) / gb[b];
            f = f < -1.0 ? -1.0 : f;
            forward[e] = 1.0 < f ? 1.0 : f;
            if (backward) {
                double w = (c / gb[b]) / ga[a];
                w = w < -1.0 ? -1.0 : w;
                backward[e] = 1.0 < w ? 1.0 : w;
            }
        }
    }
#endif
}

}  // namespace
