// The cross sums of pairstats: for columns a of a block of centred columns and
// every column b of a packed panel, sum over i of d_a[i] * d_b[i], one chain
// per pair in index order, started at 0. Each kernel runs many such chains
// side by side; none fuses or regroups, so every kernel gives the same bits.
#pragma once

#include <cstddef>

// The vector kernels need GCC's target pragma on x86-64 (Clang has none;
// its builds, the sanitizers', run the baseline kernel); elsewhere the
// baseline kernel is the only one.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#  define NUMTBX_PAIR_KERNELS_X86 1
#endif

namespace pair_kernels {

// Columns of one packed panel: its n rows of PANEL values lie one after the
// other, row i holding element i of each of the panel's columns.
constexpr size_t PANEL = 24;
// The blocks of columns a kernel takes are a whole number of BLOCK columns.
constexpr size_t BLOCK = 8;

// sums[(a - a0) * PANEL + b] = sum_i A(i, a) * panel[i * PANEL + b] for
// a0 <= a < a1 (a0 and a1 multiples of BLOCK) and 0 <= b < PANEL, where
// A(i, a) = panels[(a / PANEL) * PANEL * n + i * PANEL + a % PANEL]: the
// block's columns come packed in panels too.
// Any address will do; on 64-byte boundaries the loads are fastest.
using CrossKernel = void (*)(const double* panels, size_t n, size_t a0, size_t a1,
                             const double* panel, double* sums);
// The same over the rows i0 <= i < i1 only, each sum taken up from sums and
// put back: run over consecutive row ranges from sums of 0, it gives the
// bits of CrossKernel, each chain going on in index order.
using CrossRowsKernel = void (*)(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                                 const double* panel, double* sums);

// r of the pairs (a, b) of such a block, a0 <= a < a0 + rows, and a panel,
// from their cross sums, in the order of series_stats's correlation_of_sums:
// at e = (a - a0) * PANEL + b,
//   forward[e]  = clamp(((sums[e] / count) / ga[a - a0]) / gb[b])   (x_a against y_b)
//   backward[e] = clamp(((sums[e] / count) / gb[b]) / ga[a - a0])   (y_b against x_a; null: not wanted)
// with ga and gb the guarded deviations (rows and PANEL of them).
using CorrelationKernel = void (*)(const double* sums, size_t rows, double count, const double* ga,
                                   const double* gb, double* forward, double* backward);

// What pair_stats runs: the cross sums over row ranges, then r.
struct Kernels {
    CrossRowsKernel cross_rows;
    CorrelationKernel correlations;
};

void cross_baseline(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums);
void cross_rows_baseline(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                         const double* panel, double* sums);
void correlations_baseline(const double* sums, size_t rows, double count, const double* ga, const double* gb,
                           double* forward, double* backward);
#if defined(NUMTBX_PAIR_KERNELS_X86)
void correlations_avx2(const double* sums, size_t rows, double count, const double* ga, const double* gb,
                       double* forward, double* backward);
void correlations_avx512(const double* sums, size_t rows, double count, const double* ga, const double* gb,
                         double* forward, double* backward);
void cross_avx2(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums);
void cross_avx512(const double* panels, size_t n, size_t a0, size_t a1, const double* panel, double* sums);
void cross_rows_avx2(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                     const double* panel, double* sums);
void cross_rows_avx512(const double* panels, size_t n, size_t i0, size_t i1, size_t a0, size_t a1,
                       const double* panel, double* sums);
#endif

}  // namespace pair_kernels
