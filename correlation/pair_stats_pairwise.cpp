#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "pair_stats_pairwise.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <new>

#include "pairwise_kernels.h"
#include "run_on_threads.h"
#include "series_stats.h"

using pairwise_kernels::PAIRWISE_WIDTH;

namespace {

// Columns of A per unit of work: one unit runs them against one panel.
constexpr size_t UNIT_COLUMNS = 32;

// In runs without a branch per element, so that the compare vectorises.
bool has_nan(const double* v, size_t n)
{
    constexpr size_t RUN = 256;
    for (size_t i0 = 0; i0 < n; i0 += RUN) {
        const size_t i1 = std::min(n, i0 + RUN);
        bool any = false;
        for (size_t i = i0; i < i1; ++i) any |= v[i] != v[i];
        if (any) return true;
    }
    return false;
}

size_t checked_product(size_t a, size_t b)
{
    if (b != 0 && a > SIZE_MAX / b) throw std::bad_alloc();
    return a * b;
}

// AVX-512 CPUs run the AVX2 kernel too: eight lanes in one vector, with
// the masks as integer lanes, measured slower than two vectors of four.
pairwise_kernels::PairwiseKernel pairwise_kernel(PairKernel kernel)
{
    if (kernel == PairKernel::Best) kernel = best_pair_kernel();
#if defined(NUMTBX_PAIR_KERNELS_X86)
    if (kernel == PairKernel::Avx512 || kernel == PairKernel::Avx2) return pairwise_kernels::pairwise_avx2;
#endif
    return pairwise_kernels::pairwise_baseline;
}

// The pairs of the columns a of one matrix (A) with the columns b of
// another (B), output entry (a, b). With `triangle`, A and B are one matrix
// whose list b starts with the list a: only the pairs at positions t >= s
// are formed, and each writes (a, b) and (b, a), each in its own order of
// the divisions.
struct Job {
    const double* a_data;
    std::vector<size_t> a;
    const double* b_data;
    std::vector<size_t> b;
    bool triangle;
};

struct Writer {
    const PairStatsOutputs& out;
    double* rows;
    size_t p;  // the outputs' column length
    const PairDf& df;

    void put(size_t i, size_t j, double count, double r) const
    {
        const size_t e = i + j * p;
        if (rows) rows[e] = count;
        if (out.r) out.r[e] = r;
        if (out.z) out.z[e] = fisher_z_of(r);
        if (out.t) out.t[e] = student_t_of(r, df.of(count));
    }
};

void run_job(const Job& job, size_t n, const Writer& w, unsigned threads, PairKernel kind)
{
    if (job.a.empty() || job.b.empty()) return;
    const size_t panels = (job.b.size() + PAIRWISE_WIDTH - 1) / PAIRWISE_WIDTH;
    std::vector<double> packed(checked_product(checked_product(panels, PAIRWISE_WIDTH), n));

    // The units: panel k against the positions s0 .. s1 of A; in a triangle
    // only the positions that reach the panel's last column.
    struct Unit {
        size_t k, s0, s1;
    };
    std::vector<Unit> units;
    for (size_t k = 0; k < panels; ++k) {
        const size_t s_end = job.triangle ? std::min(job.a.size(), (k + 1) * PAIRWISE_WIDTH) : job.a.size();
        for (size_t s0 = 0; s0 < s_end; s0 += UNIT_COLUMNS) units.push_back({k, s0, std::min(s_end, s0 + UNIT_COLUMNS)});
    }
    threads = static_cast<unsigned>(std::min<size_t>(std::max(1u, threads), units.size()));

    std::atomic<size_t> next_panel(0);
    std::atomic<bool> failed(false);
    run_on_threads(std::min<size_t>(threads, panels), [&](unsigned) {
        for (size_t k; !failed && (k = next_panel++) < panels;) {
            double* panel = packed.data() + k * PAIRWISE_WIDTH * n;
            for (size_t l = 0; l < PAIRWISE_WIDTH; ++l) {
                const size_t t = k * PAIRWISE_WIDTH + l;
                if (t < job.b.size()) {
                    const double* v = job.b_data + job.b[t] * n;
                    for (size_t i = 0; i < n; ++i) panel[i * PAIRWISE_WIDTH + l] = v[i];
                } else {
                    // Padding: NaN, so that no row counts.
                    for (size_t i = 0; i < n; ++i) panel[i * PAIRWISE_WIDTH + l] = std::numeric_limits<double>::quiet_NaN();
                }
            }
        }
    });

    const pairwise_kernels::PairwiseKernel kernel = pairwise_kernel(kind);
    std::atomic<size_t> next_unit(0);
    run_on_threads(threads, [&](unsigned) {
        try {
            pairwise_kernels::PairwiseSums sums;
            for (size_t u; !failed && (u = next_unit++) < units.size();) {
                const Unit unit = units[u];
                const double* panel = packed.data() + unit.k * PAIRWISE_WIDTH * n;
                for (size_t s = unit.s0; s < unit.s1; ++s) {
                    kernel(job.a_data + job.a[s] * n, panel, n, sums);
                    for (size_t l = 0; l < PAIRWISE_WIDTH; ++l) {
                        const size_t t = unit.k * PAIRWISE_WIDTH + l;
                        if (t >= job.b.size() || (job.triangle && t < s)) continue;
                        const double count = sums.count[l];
                        const size_t i = job.a[s], j = job.b[t];
                        const bool both = job.triangle && s != t;
                        if (count < static_cast<double>(MISSING_MIN_ROWS)) {
                            const double nan = std::numeric_limits<double>::quiet_NaN();
                            w.put(i, j, count, nan);
                            if (both) w.put(j, i, count, nan);
                            continue;
                        }
                        const double ga = guarded_deviation(sums.saa[l], count);
                        const double gb = guarded_deviation(sums.sbb[l], count);
                        w.put(i, j, count, correlation_of_sums(sums.sab[l], count, ga, gb));
                        if (both) w.put(j, i, count, correlation_of_sums(sums.sab[l], count, gb, ga));
                    }
                }
            }
        } catch (...) {
            failed = true;
            throw;
        }
    });
}

}  // namespace

void pair_stats_pairwise(const double* x, size_t p, const double* y, size_t q, size_t n, const PairDf& df,
                         const PairStatsOutputs& out, double* rows, unsigned threads, PairKernel kernel)
{
    const bool same = y == nullptr;
    if (same) q = p;
    if (p == 0 || q == 0 || n == 0) return;
    const Writer writer{out, rows, p, df};

    // Columns with a NaN (all of them when no pair can have enough rows)
    // go to the pairwise kernel; pairs of the others are pair_stats's.
    const bool few = n < MISSING_MIN_ROWS;
    std::vector<size_t> dirty_x, clean_x, dirty_y, clean_y;
    for (size_t c = 0; c < p; ++c) (few || has_nan(x + c * n, n) ? dirty_x : clean_x).push_back(c);
    if (!same)
        for (size_t c = 0; c < q; ++c) (few || has_nan(y + c * n, n) ? dirty_y : clean_y).push_back(c);

    const bool any_clean = same ? !clean_x.empty() : !clean_x.empty() && !clean_y.empty();
    if (any_clean) {
        // Every pair at once; the pairs with a NaN are written again below.
        const double count = static_cast<double>(n);
        pair_stats(x, p, y, q, n, df.of(count), out, threads, kernel);
        if (rows)
            for (size_t j = 0; j < q; ++j) std::fill(rows + j * p, rows + j * p + p, count);
    }

    if (same) {
        Job job{x, dirty_x, x, dirty_x, true};
        job.b.insert(job.b.end(), clean_x.begin(), clean_x.end());
        run_job(job, n, writer, threads, kernel);
    } else {
        std::vector<size_t> all_y(q);
        for (size_t c = 0; c < q; ++c) all_y[c] = c;
        run_job(Job{x, dirty_x, y, all_y, false}, n, writer, threads, kernel);
        run_job(Job{x, clean_x, y, dirty_y, false}, n, writer, threads, kernel);
    }
}

size_t complete_rows(const double*& x, size_t p, const double*& y, size_t q, size_t n, std::vector<double>& kept_x,
                     std::vector<double>& kept_y)
{
    std::vector<unsigned char> keep(n, 1);
    for (size_t c = 0; c < p; ++c)
        for (size_t i = 0; i < n; ++i)
            if (x[c * n + i] != x[c * n + i]) keep[i] = 0;
    if (y)
        for (size_t c = 0; c < q; ++c)
            for (size_t i = 0; i < n; ++i)
                if (y[c * n + i] != y[c * n + i]) keep[i] = 0;
    const size_t kept = static_cast<size_t>(std::count(keep.begin(), keep.end(), 1));
    if (kept == n) return n;
    auto copy = [&](const double* v, size_t columns, std::vector<double>& into) {
        into.resize(checked_product(kept, columns));
        double* to = into.data();
        for (size_t c = 0; c < columns; ++c)
            for (size_t i = 0; i < n; ++i)
                if (keep[i]) *to++ = v[c * n + i];
    };
    copy(x, p, kept_x);
    x = kept_x.data();
    if (y) {
        copy(y, q, kept_y);
        y = kept_y.data();
    }
    return kept;
}

NUMTBX_FP_STRICT_END
