// The pairwise sums of pairstats's 'Rows', 'pairwise', compiled once per
// instruction set: each kernel file includes this after selecting its
// target. One column a against the WIDTH columns b of a packed panel, each
// pair over its own rows, those where a and b are both not NaN, in the order
// series_stats takes on those rows alone:
//   pass 1: sum a, sum b and the count, each in index order from 0;
//   the means: the sum over the count, or the value itself where every
//   present value of the series has one bit pattern;
//   pass 2: sum da^2, sum db^2, sum da db, each in index order from 0.
// A row outside a pair adds exactly +0 to each of its chains: a chain that
// starts at +0 never holds -0, and x + 0 = x for every other x, Inf and NaN
// included. The rows are left out by masking bits (the value's bits AND the
// mask), never by multiplying: Inf * 0 would be NaN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pairwise_kernels.h"

namespace {

#if defined(__GNUC__)
// L doubles in one vector (a typedef of a dependent vector size inside the
// function would lose its attribute).
template <int L>
struct PairwiseLanes {
    typedef double type __attribute__((vector_size(8 * L), aligned(8)));
};
#endif

// Inlined into each kernel, so that its instructions sit in the function of
// its instruction set.
#if defined(__GNUC__)
#  define NUMTBX_PAIRWISE_INLINE inline __attribute__((always_inline))
#else
#  define NUMTBX_PAIRWISE_INLINE inline
#endif

template <int L>
NUMTBX_PAIRWISE_INLINE void pairwise_sums_of(const double* a, const double* panel, size_t n, pairwise_kernels::PairwiseSums& out)
{
    using pairwise_kernels::PAIRWISE_WIDTH;
    constexpr int NV = static_cast<int>(PAIRWISE_WIDTH) / L;
    static_assert(PAIRWISE_WIDTH % L == 0, "lanes do not fit the panel");
#if defined(__GNUC__)
    typedef typename PairwiseLanes<L>::type V;
    typedef decltype(V{} == V{}) M;  // a comparison's lanes: all ones or all zeros
    V sa[NV], sb[NV];
    M count[NV], and_a[NV], or_a[NV], and_b[NV], or_b[NV];
#pragma GCC unroll 16
    for (int v = 0; v < NV; ++v) {
        sa[v] = V{};
        sb[v] = V{};
        count[v] = M{};
        and_a[v] = M{} - 1;
        or_a[v] = M{};
        and_b[v] = M{} - 1;
        or_b[v] = M{};
    }
    for (size_t i = 0; i < n; ++i) {
        V x;
#pragma GCC unroll 16
        for (int l = 0; l < L; ++l) x[l] = a[i];
        const M bx = (M)x;
        const M px = x == x;
        const V* row = reinterpret_cast<const V*>(panel + i * PAIRWISE_WIDTH);
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) {
            const V y = row[v];
            const M by = (M)y;
            const M m = px & (y == y);
            const M mx = bx & m, my = by & m;
            sa[v] = sa[v] + (V)mx;
            sb[v] = sb[v] + (V)my;
            count[v] = count[v] - m;
            and_a[v] &= bx | ~m;
            or_a[v] |= mx;
            and_b[v] &= by | ~m;
            or_b[v] |= my;
        }
    }
    V mean_a[NV], mean_b[NV];
#pragma GCC unroll 16
    for (int v = 0; v < NV; ++v) {
        V c;
        for (int l = 0; l < L; ++l) c[l] = static_cast<double>(count[v][l]);
        const M qa = (M)(sa[v] / c), qb = (M)(sb[v] / c);
        // and == or: every present value has one bit pattern, which is the mean.
        const M ca = and_a[v] == or_a[v], cb = and_b[v] == or_b[v];
        const M ma = (and_a[v] & ca) | (qa & ~ca), mb = (and_b[v] & cb) | (qb & ~cb);
        mean_a[v] = (V)ma;
        mean_b[v] = (V)mb;
        for (int l = 0; l < L; ++l) out.count[v * L + l] = c[l];
    }
    V saa[NV], sbb[NV], sab[NV];
#pragma GCC unroll 16
    for (int v = 0; v < NV; ++v) saa[v] = sbb[v] = sab[v] = V{};
    for (size_t i = 0; i < n; ++i) {
        V x;
#pragma GCC unroll 16
        for (int l = 0; l < L; ++l) x[l] = a[i];
        const M px = x == x;
        const V* row = reinterpret_cast<const V*>(panel + i * PAIRWISE_WIDTH);
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) {
            const V y = row[v];
            const M m = px & (y == y);
            const V ea = x - mean_a[v], eb = y - mean_b[v];
            const M ma = (M)ea & m, mb = (M)eb & m;
            const V da = (V)ma, db = (V)mb;
            saa[v] = saa[v] + da * da;
            sbb[v] = sbb[v] + db * db;
            sab[v] = sab[v] + da * db;
        }
    }
#pragma GCC unroll 16
    for (int v = 0; v < NV; ++v)
        for (int l = 0; l < L; ++l) {
            out.saa[v * L + l] = saa[v][l];
            out.sbb[v * L + l] = sbb[v][l];
            out.sab[v * L + l] = sab[v][l];
        }
#else
    // One lane at a time, the same chains.
    for (size_t b = 0; b < PAIRWISE_WIDTH; ++b) {
        double sa = 0.0, sb = 0.0;
        size_t count = 0;
        uint64_t and_a = ~uint64_t(0), or_a = 0, and_b = ~uint64_t(0), or_b = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = a[i], y = panel[i * PAIRWISE_WIDTH + b];
            if (x != x || y != y) continue;
            uint64_t bx, by;
            std::memcpy(&bx, &x, 8);
            std::memcpy(&by, &y, 8);
            sa = sa + x;
            sb = sb + y;
            ++count;
            and_a &= bx;
            or_a |= bx;
            and_b &= by;
            or_b |= by;
        }
        const double c = static_cast<double>(count);
        double ma = sa / c, mb = sb / c;
        if (and_a == or_a) std::memcpy(&ma, &and_a, 8);
        if (and_b == or_b) std::memcpy(&mb, &and_b, 8);
        double saa = 0.0, sbb = 0.0, sab = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double x = a[i], y = panel[i * PAIRWISE_WIDTH + b];
            if (x != x || y != y) continue;
            const double da = x - ma, db = y - mb;
            saa = saa + da * da;
            sbb = sbb + db * db;
            sab = sab + da * db;
        }
        out.count[b] = c;
        out.saa[b] = saa;
        out.sbb[b] = sbb;
        out.sab[b] = sab;
    }
#endif
}

}  // namespace
