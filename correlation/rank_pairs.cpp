/*
 * Correlates every column of one matrix with every column of another, or of itself, by ranks. Both
 * entry points first prepare each column once in parallel, then share those results read-only
 * among the workers that handle the pairs. Spearman hands whole-column ranks to pair_stats and
 * afterwards overwrites the entries whose pair holds a NaN; Kendall computes pair by pair and
 * mirrors the result when the matrix meets itself. Each worker gathers common rows in its own
 * scratch, and output elements are never shared between tasks.
 */
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "rank_pairs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "mid_ranks.h"
#include "run_on_threads.h"
#include "series_stats.h"

namespace {

// task(worker, c) for c = 0 .. count - 1, the c taken in turns by the workers
// (columns cost unequal time: the first of a symmetric job pairs with few).
template <class Task>
void columns_on_threads(size_t count, unsigned threads, const Task& task)
{
    if (threads > count) threads = static_cast<unsigned>(count ? count : 1);
    std::atomic<size_t> next{0};
    run_on_threads(threads, [&](unsigned worker) {
        // Relaxed order is enough: the counter only hands out distinct indices and publishes no
        // other data.
        for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(worker, c);
    });
}

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

bool has_nan(const double* x, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::isnan(x[i])) return true;
    return false;
}

// The rows where neither a nor b is NaN, into ga and gb; their count.
size_t common_rows(const double* a, const double* b, size_t n, std::vector<double>& ga, std::vector<double>& gb)
{
    // Sized for the worst case, not for the result: only the first m elements are valid on return.
    // With a = {1, NaN, 3} and b = {4, 5, NaN}, m is 1, ga[0] is 1 and gb[0] is 4.
    ga.resize(n);
    gb.resize(n);
    size_t m = 0;
    for (size_t i = 0; i < n; ++i)
        if (!std::isnan(a[i]) && !std::isnan(b[i])) {
            ga[m] = a[i];
            gb[m] = b[i];
            ++m;
        }
    return m;
}

// Per-thread working memory of the pairs ranked on their common rows.
struct PairScratch {
    // Kept from pair to pair, so a resize allocates only when a pair needs more than the capacity
    // already there.
    std::vector<double> a, b, ra, rb;
    std::vector<size_t> order;
    KendallSeries sa, sb;
    KendallScratch counts;
};

}  // namespace

void spearman_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, const PairDf& df,
                    const PairStatsOutputs& out, bool pairwise, double* rows, unsigned threads)
{
    const bool same = y == nullptr;
    const size_t columns = p + (same ? 0 : q);
    std::vector<double> ranks(n * columns);
    // char, not bool: workers write neighbouring elements at the same time, and the packed bits of
    // vector<bool> would race.
    std::vector<char> nan_in(columns);
    // One per worker; columns_on_threads may lower the thread count but does not raise it, so the
    // worker index stays in range.
    std::vector<PairScratch> scratch(threads ? threads : 1);
    columns_on_threads(columns, threads, [&](unsigned worker, size_t c) {
        const double* from = c < p ? x + c * n : y + (c - p) * n;
        nan_in[c] = has_nan(from, n);
        mid_ranks(from, n, ranks.data() + c * n, scratch[worker].order);
    });
    const double* ry = same ? nullptr : ranks.data() + p * n;
    // Fills the whole matrix, NaN pairs included, so it must come before the loop below that
    // replaces those. Under `pairwise` with too few rows it is skipped and that loop writes every
    // entry.
    if (!pairwise || n >= MISSING_MIN_ROWS) pair_stats(ranks.data(), p, ry, q, n, df.of(static_cast<double>(n)), out, threads);
    if (!pairwise) return;

    const char* nan_y = same ? nan_in.data() : nan_in.data() + p;
    columns_on_threads(q, threads, [&](unsigned worker, size_t j) {
        PairScratch& s = scratch[worker];
        const double* b = same ? x + j * n : y + j * n;
        for (size_t i = 0; i < p; ++i) {
            const size_t at = i + j * p;
            // A pair without NaN keeps the r, z and t of pair_stats but still reports n as its
            // count.
            size_t m = n;
            SeriesStats st = {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
            const bool own_rows = nan_in[i] || nan_y[j];
            if (own_rows) {
                m = common_rows(x + i * n, b, n, s.a, s.b);
                if (m >= MISSING_MIN_ROWS) {
                    s.ra.resize(m);
                    s.rb.resize(m);
                    mid_ranks(s.a.data(), m, s.ra.data(), s.order);
                    mid_ranks(s.b.data(), m, s.rb.data(), s.order);
                    // The df follows the pair's own rows: with the default df, 10 common rows give
                    // 8.
                    st = series_stats(s.ra.data(), s.rb.data(), m, df.of(static_cast<double>(m)));
                }
            }
            if (own_rows || n < MISSING_MIN_ROWS) {
                if (out.r) out.r[at] = st.r;
                if (out.z) out.z[at] = st.z;
                if (out.t) out.t[at] = st.t;
            }
            if (rows) rows[at] = static_cast<double>(m);
        }
    });
}

void kendall_pairs(const double* x, size_t p, const double* y, size_t q, size_t n, KendallTail tail,
                   const KendallOutputs& out, bool pairwise, double* rows, unsigned threads)
{
    const bool same = y == nullptr;
    if (same) q = p;
    const size_t columns = p + (same ? 0 : q);
    std::vector<KendallSeries> series(columns);
    columns_on_threads(columns, threads, [&](unsigned, size_t c) {
        kendall_series(c < p ? x + c * n : y + (c - p) * n, n, series[c]);
    });
    const KendallSeries* ys = same ? series.data() : series.data() + p;
    const double* yv = same ? x : y;

    std::vector<PairScratch> scratch(threads ? threads : 1);
    auto put = [&](size_t i, size_t j, const KendallStats& s, size_t m) {
        const size_t at = i + j * p;
        if (out.r) out.r[at] = s.r;
        if (out.z) out.z[at] = s.z;
        if (out.t) out.t[at] = s.t;
        if (out.p) out.p[at] = s.p;
        if (rows) rows[at] = static_cast<double>(m);
    };
    const KendallStats none = {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
    // One task per column j of y: its pairs with every i (with i <= j when
    // the matrix is paired with itself, the rest written by symmetry). A
    // column with a NaN costs no counting, but under `pairwise`.
    columns_on_threads(q, threads, [&](unsigned worker, size_t j) {
        PairScratch& w = scratch[worker];
        const size_t top = same ? j + 1 : p;
        for (size_t i = 0; i < top; ++i) {
            // Stays NaN for a NaN column without `pairwise`, and for too few rows.
            KendallStats s = none;
            size_t m = n;
            if (!series[i].has_nan && !ys[j].has_nan) {
                if (!pairwise || n >= MISSING_MIN_ROWS)
                    s = kendall_stats(kendall_counts(series[i], ys[j], n, w.counts), series[i], ys[j], tail);
            } else if (pairwise) {
                m = common_rows(x + i * n, yv + j * n, n, w.a, w.b);
                if (m >= MISSING_MIN_ROWS) {
                    kendall_series(w.a.data(), m, w.sa);
                    kendall_series(w.b.data(), m, w.sb);
                    s = kendall_stats(kendall_counts(w.sa, w.sb, m, w.counts), w.sa, w.sb, tail);
                }
            }
            put(i, j, s, m);
            // Task j alone writes the pairs whose larger index is j, so no two workers meet: j = 2
            // writes (0,2), (1,2), (2,2), (2,0) and (2,1).
            if (same && i != j) put(j, i, s, m);
        }
    });
}

unsigned kendall_pairs_threads(size_t p, size_t q, size_t n, bool same)
{
    // The diagonal counts too, as in the loop of kendall_pairs: 4 columns make 10 pairs.
    const double pairs = same ? 0.5 * static_cast<double>(p) * static_cast<double>(p + 1)
                              : static_cast<double>(p) * static_cast<double>(q);
    // About 15 ns per row of a pair at n = 1000 on current cores; 1 ms a thread.
    const double work = pairs * static_cast<double>(n) * 15e-9;
    const unsigned hardware = usable_cpus();
    const double worth = work / 1e-3;
    // Compared as doubles before the cast, so a huge estimate cannot overflow unsigned. 10 columns
    // with themselves at n = 1000 give 55 pairs, 0.825 ms and one thread.
    return worth < 1.0 ? 1u : worth < hardware ? static_cast<unsigned>(worth) : hardware;
}

NUMTBX_FP_STRICT_END
