// r, z and t of every pair of columns of one or two matrices, each entry with
// the bits that series_stats gives for that pair.
#pragma once

#include <cstddef>

// The cross-sum kernel pair_stats runs. Every kernel gives the same bits.
enum class PairKernel { Best, Baseline, Avx2, Avx512 };

// Whether this CPU and its system run the kernel (Best and Baseline always).
bool pair_kernel_available(PairKernel kernel);
// The kernel Best stands for here.
PairKernel best_pair_kernel();
const char* pair_kernel_name(PairKernel kernel);

// Where the results go: p-by-q arrays in column-major order. A null array
// is neither computed nor written.
struct PairStatsOutputs {
    double* r = nullptr;
    double* z = nullptr;
    double* t = nullptr;
};

// For i < p and j < q, entry (i, j) of each output gets the r, z or t of
// series_stats(column i of x, column j of y, n, df). x is n-by-p and y
// n-by-q, column-major, n >= 1; a null y stands for x (q = p), and each
// pair's cross sum is then formed once for both orders. The work runs on
// `threads` threads at most (the calling one among them); the bits do not
// depend on the count or the kernel. No host is called.
// Throws std::bad_alloc when the working memory (about n p doubles, n (p + q)
// with y) cannot be had and std::system_error when a thread cannot be
// started, on the calling thread, after every worker has ended; the outputs
// are then partly written.
void pair_stats(const double* x, size_t p, const double* y, size_t q, size_t n, double df,
                const PairStatsOutputs& out, unsigned threads, PairKernel kernel = PairKernel::Best);

// The thread count pair_stats is worth: the hardware threads, fewer when the
// work would give each less than some 0.3 ms of one core.
unsigned pair_stats_threads(size_t p, size_t q, size_t n, bool same);
