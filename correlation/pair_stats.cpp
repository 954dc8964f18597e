#include "pair_stats.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "pair_kernels.h"
#include "series_stats.h"

using pair_kernels::BLOCK;
using pair_kernels::PANEL;

namespace {

// Columns of the block that one work unit takes against one panel: its
// cross sums stay in the unit's 32 KB buffer.
constexpr size_t CHUNK = 256;
// Pair-elements (one product and one sum) that make a thread worth
// starting: some 1 ms of one core's work.
constexpr double WORK_PER_THREAD = 4.0e6;

size_t round_up(size_t v, size_t m)
{
    return (v + m - 1) / m * m;
}

// Zeroed doubles on a 64-byte boundary.
class AlignedDoubles {
public:
    explicit AlignedDoubles(size_t count)
    {
        if (count == 0) return;
        if (count > (SIZE_MAX - 64) / sizeof(double)) throw std::bad_alloc();
        raw_.reset(new char[count * sizeof(double) + 64]);
        const uintptr_t at = reinterpret_cast<uintptr_t>(raw_.get());
        data_ = reinterpret_cast<double*>(raw_.get() + ((64 - at % 64) % 64));
        std::memset(data_, 0, count * sizeof(double));
    }
    double* data() const { return data_; }

private:
    std::unique_ptr<char[]> raw_;
    double* data_ = nullptr;
};

// One matrix prepared for the kernels: its centred columns column after
// column (padded with zero columns to a multiple of BLOCK) for the blocks,
// as packed panels (padded to a multiple of PANEL) for the panels, or both,
// and the guarded standard deviation of each column.
struct Centred {
    Centred(size_t columns, size_t n, bool as_blocks, bool as_panels)
        : cols(as_blocks ? round_up(columns, BLOCK) * n : 0),
          panels(as_panels ? round_up(columns, PANEL) * n : 0),
          deviation(columns)
    {
    }
    AlignedDoubles cols;
    AlignedDoubles panels;
    std::vector<double> deviation;
};

// Columns [c0, c1) of x, n rows, into `into`; c0 and c1 bound whole panels
// (bar the last), so that no two threads write one panel row.
void centre(const double* x, size_t n, size_t c0, size_t c1, Centred& into)
{
    const double count = static_cast<double>(n);
    for (size_t c = c0; c < c1; ++c) {
        const double* v = x + c * n;
        const double mean = series_mean(v, n);
        double* col = into.cols.data() ? into.cols.data() + c * n : nullptr;
        double* lane = into.panels.data() ? into.panels.data() + (c / PANEL) * PANEL * n + c % PANEL : nullptr;
        double sum_squares = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double d = v[i] - mean;
            if (col) col[i] = d;
            if (lane) lane[i * PANEL] = d;
            sum_squares = sum_squares + d * d;
        }
        into.deviation[c] = guarded_deviation(sum_squares, count);
    }
}

pair_kernels::CrossKernel kernel_of(PairKernel kernel)
{
    if (kernel == PairKernel::Best) kernel = best_pair_kernel();
#if defined(NUMTBX_PAIR_KERNELS_X86)
    if (kernel == PairKernel::Avx512) return pair_kernels::cross_avx512;
    if (kernel == PairKernel::Avx2) return pair_kernels::cross_avx2;
#endif
    return pair_kernels::cross_baseline;
}

// Runs work(worker) on `threads` threads, the calling one as worker 0, and
// rethrows on the calling thread the first exception any of them raised
// (starting a thread included), after all have ended.
template <class Work>
void run_on_threads(unsigned threads, const Work& work)
{
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> started;
    std::exception_ptr start_failure;
    auto guarded = [&](unsigned worker) {
        try {
            work(worker);
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    try {
        started.reserve(threads - 1);
        for (unsigned w = 1; w < threads; ++w) started.emplace_back(guarded, w);
    } catch (...) {
        start_failure = std::current_exception();
    }
    // The calling thread does its share even when a start failed: the
    // others may be waiting on nothing, but they end on their own.
    guarded(0);
    for (std::thread& t : started) t.join();
    if (start_failure) std::rethrow_exception(start_failure);
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

// One unit of work: the columns [a0, a1) of the first matrix against panel
// `panel` of the second.
struct Unit {
    size_t panel, a0, a1;
};

}  // namespace

bool pair_kernel_available(PairKernel kernel)
{
    switch (kernel) {
    case PairKernel::Best:
    case PairKernel::Baseline:
        return true;
#if defined(NUMTBX_PAIR_KERNELS_X86)
    case PairKernel::Avx2:
        // Checks the system's support of the registers too (XGETBV).
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case PairKernel::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
#endif
    default:
        return false;
    }
}

PairKernel best_pair_kernel()
{
    static const PairKernel best = pair_kernel_available(PairKernel::Avx512) ? PairKernel::Avx512
                                   : pair_kernel_available(PairKernel::Avx2) ? PairKernel::Avx2
                                                                             : PairKernel::Baseline;
    return best;
}

const char* pair_kernel_name(PairKernel kernel)
{
    switch (kernel) {
    case PairKernel::Best: return pair_kernel_name(best_pair_kernel());
    case PairKernel::Baseline: return "baseline";
    case PairKernel::Avx2: return "avx2";
    case PairKernel::Avx512: return "avx512";
    }
    return "unknown";
}

unsigned pair_stats_threads(size_t p, size_t q, size_t n, bool same)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    double work = static_cast<double>(p) * static_cast<double>(q) * static_cast<double>(n);
    if (same) work = work / 2;
    const double worth = std::max(1.0, work / WORK_PER_THREAD);
    return worth < hardware ? static_cast<unsigned>(worth) : hardware;
}

void pair_stats(const double* x, size_t p, const double* y, size_t q, size_t n, double df,
                const PairStatsOutputs& out, unsigned threads, PairKernel kernel)
{
    const bool same = y == nullptr;
    if (same) q = p;
    if (p == 0 || q == 0 || n == 0) return;
    const size_t ld = out.ld ? out.ld : p;
    const double count = static_cast<double>(n);
    const pair_kernels::CrossKernel cross = kernel_of(kernel);

    // The work: every panel of y against the blocks of x; with y = x only
    // the blocks that reach the panel's diagonal, the largest units first.
    std::vector<Unit> units;
    const size_t panels = round_up(q, PANEL) / PANEL;
    const size_t a_end = round_up(p, BLOCK);
    for (size_t b = 0; b < panels; ++b) {
        const size_t reach = same ? std::min(a_end, (b + 1) * PANEL) : a_end;
        for (size_t a0 = 0; a0 < reach; a0 += CHUNK) units.push_back({b, a0, std::min(reach, a0 + CHUNK)});
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const Unit& u, const Unit& v) { return u.a1 - u.a0 > v.a1 - v.a0; });
    threads = static_cast<unsigned>(std::min<size_t>(std::max(1u, threads), units.size()));

    Centred cx(p, n, true, same);
    std::unique_ptr<Centred> cy_own;
    if (!same) cy_own.reset(new Centred(q, n, false, true));
    const Centred& cy = same ? cx : *cy_own;

    // Centring, a panel's columns at a time.
    const size_t x_panels = round_up(p, PANEL) / PANEL;
    const size_t all_panels = x_panels + (same ? 0 : panels);
    std::atomic<size_t> next_panel(0);
    std::atomic<bool> failed(false);
    run_on_threads(std::min<size_t>(threads, all_panels), [&](unsigned) {
        for (size_t k; !failed && (k = next_panel++) < all_panels;) {
            try {
                if (k < x_panels)
                    centre(x, n, k * PANEL, std::min(p, (k + 1) * PANEL), cx);
                else
                    centre(y, n, (k - x_panels) * PANEL, std::min(q, (k - x_panels + 1) * PANEL), *cy_own);
            } catch (...) {
                failed = true;
                throw;
            }
        }
    });

    std::atomic<size_t> next_unit(0);
    run_on_threads(threads, [&](unsigned) {
        try {
            std::vector<double> sums(CHUNK * PANEL);
            for (size_t k; !failed && (k = next_unit++) < units.size();) {
                const Unit u = units[k];
                cross(cx.cols.data(), n, u.a0, u.a1, cy.panels.data() + u.panel * PANEL * n, sums.data());
                const size_t b0 = u.panel * PANEL, b1 = std::min(q, b0 + PANEL);
                for (size_t a = u.a0; a < std::min(u.a1, p); ++a) {
                    for (size_t b = same ? std::max(a, b0) : b0; b < b1; ++b) {
                        const double sum = sums[(a - u.a0) * PANEL + (b - b0)];
                        // pairstat(x_a, y_b) and, with y = x, pairstat(x_b, x_a):
                        // one cross sum, the divisions in each pair's own order.
                        for (int turn = 0; turn < (same && a != b ? 2 : 1); ++turn) {
                            const size_t i = turn ? b : a, j = turn ? a : b;
                            const double r = correlation_of_sums(sum, count, cx.deviation[i], cy.deviation[j]);
                            const size_t at = i + j * ld;
                            if (out.r) out.r[at] = r;
                            if (out.z) out.z[at] = fisher_z_of(r);
                            if (out.t) out.t[at] = student_t_of(r, df);
                        }
                    }
                }
            }
        } catch (...) {
            failed = true;
            throw;
        }
    });
}
