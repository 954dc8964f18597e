#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "rank_pairs.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "mid_ranks.h"
#include "run_on_threads.h"

namespace {

// task(worker, c) for c = 0 .. count - 1, the c taken in turns by the workers
// (columns cost unequal time: the first of a symmetric job pairs with few).
template <class Task>
void columns_on_threads(size_t count, unsigned threads, const Task& task)
{
    if (threads > count) threads = static_cast<unsigned>(count ? count : 1);
    std::atomic<size_t> next{0};
    run_on_threads(threads, [&](unsigned worker) {
        for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(worker, c);
    });
}

}  // namespace

void spearman_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, double df,
                    const PairStatsOutputs& out, unsigned threads)
{
    const size_t columns = p + (y ? q : 0);
    std::vector<double> ranks(n * columns);
    std::vector<std::vector<size_t>> order(threads ? threads : 1);
    columns_on_threads(columns, threads, [&](unsigned worker, size_t c) {
        const double* from = c < p ? x + c * n : y + (c - p) * n;
        mid_ranks(from, n, ranks.data() + c * n, order[worker]);
    });
    order.clear();
    pair_stats(ranks.data(), p, y ? ranks.data() + p * n : nullptr, q, n, df, out, threads);
}

void kendall_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, KendallTail tail,
                   const KendallOutputs& out, unsigned threads)
{
    const bool same = y == nullptr;
    const size_t columns = p + (same ? 0 : q);
    std::vector<KendallSeries> series(columns);
    columns_on_threads(columns, threads, [&](unsigned, size_t c) {
        kendall_series(c < p ? x + c * n : y + (c - p) * n, n, series[c]);
    });
    const KendallSeries* ys = same ? series.data() : series.data() + p;

    std::vector<KendallScratch> scratch(threads ? threads : 1);
    auto put = [&](size_t i, size_t j, const KendallStats& s) {
        const size_t at = i + j * p;
        if (out.r) out.r[at] = s.r;
        if (out.z) out.z[at] = s.z;
        if (out.t) out.t[at] = s.t;
        if (out.p) out.p[at] = s.p;
    };
    // One task per column j of y: its pairs with every i (with i <= j when
    // the matrix is paired with itself, the rest written by symmetry). The
    // NaN check comes first so that a column of NaN costs no counting.
    columns_on_threads(q, threads, [&](unsigned worker, size_t j) {
        const size_t top = same ? j + 1 : p;
        for (size_t i = 0; i < top; ++i) {
            const KendallCounts c = series[i].has_nan || ys[j].has_nan
                                        ? KendallCounts()
                                        : kendall_counts(series[i], ys[j], n, scratch[worker]);
            const KendallStats s = kendall_stats(c, series[i], ys[j], tail);
            put(i, j, s);
            if (same && i != j) put(j, i, s);
        }
    });
}

unsigned kendall_pairs_threads(size_t p, size_t q, size_t n, bool same)
{
    const double pairs = same ? 0.5 * static_cast<double>(p) * static_cast<double>(p + 1)
                              : static_cast<double>(p) * static_cast<double>(q);
    // About 15 ns per row of a pair at n = 1000 on current cores; 1 ms a thread.
    const double work = pairs * static_cast<double>(n) * 15e-9;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const double worth = work / 1e-3;
    return worth < 1.0 ? 1u : worth < hardware ? static_cast<unsigned>(worth) : hardware;
}

NUMTBX_FP_STRICT_END
