#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "pair_stats.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "pair_kernels.h"
#include "run_on_threads.h"
#include "series_stats.h"

using pair_kernels::BLOCK;
using pair_kernels::PANEL;

namespace {

// The work is cut into tiles: a block of the columns of x against a set of
// panels of y, as many columns each, at most TILE_PANELS panels. Every row
// range of a block (ROW_RANGE_DOUBLES at most, 256 KB) stays in a core's
// second-level cache while it meets each panel of the set; the threads take
// the tiles of one set at about the same time, so that the set is read from
// memory once for them all and shared in the third-level cache.
constexpr size_t TILE_PANELS = 8;
constexpr size_t ROW_RANGE_DOUBLES = size_t(1) << 15;
// Tiles per thread at least, where smaller tiles allow it: equal tiles taken
// by turns then leave a thread at most some 1/8 of its share to wait.
constexpr size_t TILES_PER_THREAD = 8;
// Pair-elements (one product and one sum) that make a thread worth
// starting: some 0.3 ms of one core's work.
constexpr double WORK_PER_THREAD = 4.0e6;
// What finishing one entry (its divisions, clamp and stores) costs, in
// pair-elements.
constexpr double FINISH_WORK = 16.0;

size_t round_up(size_t v, size_t m)
{
    return (v + m - 1) / m * m;
}

size_t checked_product(size_t a, size_t b)
{
    if (b != 0 && a > SIZE_MAX / b) throw std::bad_alloc();
    return a * b;
}

// Doubles on a 64-byte boundary, not initialised: the threads that fill
// them touch their pages first.
class AlignedDoubles {
public:
    explicit AlignedDoubles(size_t count)
    {
        if (count > (SIZE_MAX - 64) / sizeof(double)) throw std::bad_alloc();
        raw_.reset(new char[count * sizeof(double) + 64]);
        const uintptr_t at = reinterpret_cast<uintptr_t>(raw_.get());
        data_ = reinterpret_cast<double*>(raw_.get() + ((64 - at % 64) % 64));
    }
    double* data() const { return data_; }

private:
    std::unique_ptr<char[]> raw_;
    double* data_ = nullptr;
};

// One matrix prepared for the kernels: its centred columns as packed panels
// (the last one padded with zero columns), and the guarded standard
// deviation of each column (the padding's 1).
struct Centred {
    Centred(size_t columns, size_t n)
        : columns(columns),
          panels(checked_product(round_up(columns, PANEL), n)),
          deviation(round_up(columns, PANEL), 1.0)
    {
    }
    size_t columns;
    AlignedDoubles panels;
    std::vector<double> deviation;
};

// Panel k of x (n rows) into `into`: a panel is one thread's, so that no
// two threads write one row of it.
void centre(const double* x, size_t n, size_t k, Centred& into)
{
    const double count = static_cast<double>(n);
    double* panel = into.panels.data() + k * PANEL * n;
    const size_t c1 = std::min(into.columns, (k + 1) * PANEL);
    for (size_t c = k * PANEL; c < c1; ++c) {
        const double* v = x + c * n;
        const double mean = series_mean(v, n);
        double* lane = panel + c % PANEL;
        double sum_squares = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double d = v[i] - mean;
            lane[i * PANEL] = d;
            sum_squares = sum_squares + d * d;
        }
        into.deviation[c] = guarded_deviation(sum_squares, count);
    }
    if (c1 % PANEL)
        for (size_t i = 0; i < n; ++i)
            std::fill(panel + i * PANEL + c1 % PANEL, panel + (i + 1) * PANEL, 0.0);
}

pair_kernels::Kernels kernels_of(PairKernel kernel)
{
    if (kernel == PairKernel::Best) kernel = best_pair_kernel();
#if defined(NUMTBX_PAIR_KERNELS_X86)
    if (kernel == PairKernel::Avx512)
        return {pair_kernels::cross_rows_avx512, pair_kernels::correlations_avx512};
    if (kernel == PairKernel::Avx2)
        return {pair_kernels::cross_rows_avx2, pair_kernels::correlations_avx2};
#endif
    return {pair_kernels::cross_rows_baseline, pair_kernels::correlations_baseline};
}

// One tile: the columns [a0, a1) of the first matrix against the panels
// [p0, p1) of the second.
struct Tile {
    size_t a0, a1, p0, p1;
};

// The tiles of `side` panels each: with y = x only those on or above the
// diagonal, each above it first (column of tiles by column of tiles, the
// tiles of one set of panels one after the other), then the diagonal's, of
// half the work, to even out the end.
std::vector<Tile> tiles_of(size_t p, size_t panels, bool same, size_t side)
{
    const size_t a_end = round_up(p, BLOCK), columns = side * PANEL;
    std::vector<Tile> tiles, diagonal;
    for (size_t p0 = 0; p0 < panels; p0 += side) {
        const size_t p1 = std::min(panels, p0 + side);
        for (size_t a0 = 0; a0 < a_end && (!same || a0 <= p0 * PANEL); a0 += columns) {
            const Tile t = {a0, std::min(a_end, a0 + columns), p0, p1};
            (same && a0 == p0 * PANEL ? diagonal : tiles).push_back(t);
        }
    }
    tiles.insert(tiles.end(), diagonal.begin(), diagonal.end());
    return tiles;
}

// r, z and t of the pairs (a, b), a0 <= a < a1, b0 <= b < b1, from their
// cross sums; with y = x only a <= b, entry (a, b) and (b, a) each in its
// own order of the divisions. forward and backward hold the block's r.
void finish(const pair_kernels::Kernels& k, const double* sums, size_t a0, size_t a1, size_t b0, size_t b1,
            bool same, double count, const double* gx, const double* gy, double df, const PairStatsOutputs& out,
            size_t p, double* forward, double* backward)
{
    k.correlations(sums, a1 - a0, count, gx + a0, gy + b0, forward, same ? backward : nullptr);
    // Each output in turn, as value(r) of each r.
    // Down the columns of the output, where its elements lie one after the
    // other.
    auto store = [&](double* to, auto value) {
        if (!to) return;
        for (size_t b = b0; b < b1; ++b) {
            const size_t a_end = same ? std::min(a1, b + 1) : a1;
            for (size_t a = a0; a < a_end; ++a) to[a + b * p] = value(forward[(a - a0) * PANEL + b - b0]);
        }
        if (same)
            for (size_t a = a0; a < a1; ++a) {
                const size_t row = (a - a0) * PANEL - b0;
                for (size_t b = std::max(a + 1, b0); b < b1; ++b) to[b + a * p] = value(backward[row + b]);
            }
    };
    store(out.r, [](double r) { return r; });
    store(out.z, [](double r) { return fisher_z_of(r); });
    store(out.t, [df](double r) { return student_t_of(r, df); });
}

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
    const unsigned hardware = usable_cpus();
    double work = static_cast<double>(p) * static_cast<double>(q) * (static_cast<double>(n) + FINISH_WORK);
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
    const double count = static_cast<double>(n);
    const pair_kernels::Kernels kernels = kernels_of(kernel);

    // The tiles: the largest that give each thread TILES_PER_THREAD of them.
    const size_t panels = round_up(q, PANEL) / PANEL;
    threads = std::max(1u, threads);
    size_t side = TILE_PANELS;
    std::vector<Tile> tiles = tiles_of(p, panels, same, side);
    while (side > 1 && tiles.size() < TILES_PER_THREAD * threads) tiles = tiles_of(p, panels, same, side /= 2);
    threads = static_cast<unsigned>(std::min<size_t>(threads, tiles.size()));
    const size_t columns = side * PANEL;
    // Rows of a range: a multiple of the kernels' 64, or all n where that
    // leaves no more than half a range over.
    size_t range = std::max<size_t>(64, ROW_RANGE_DOUBLES / columns / 64 * 64);
    if (n <= range + range / 2) range = n;

    Centred cx(p, n);
    std::unique_ptr<Centred> cy_own;
    if (!same) cy_own.reset(new Centred(q, n));
    const Centred& cy = same ? cx : *cy_own;

    // Centring, a panel's columns at a time, then the tiles once every panel
    // is centred, on one set of threads.
    const size_t x_panels = round_up(p, PANEL) / PANEL;
    const size_t all_panels = x_panels + (same ? 0 : panels);
    std::atomic<size_t> next_panel(0), centred(0), next_tile(0);
    std::atomic<bool> failed(false);
    run_on_threads(threads, [&](unsigned) {
        try {
            std::vector<double> sums(columns * side * PANEL), forward(columns * PANEL), backward(columns * PANEL);
            for (size_t k; !failed && (k = next_panel++) < all_panels; ++centred) {
                if (k < x_panels)
                    centre(x, n, k, cx);
                else
                    centre(y, n, k - x_panels, *cy_own);
            }
            while (!failed && centred < all_panels) std::this_thread::yield();
            for (size_t k; !failed && (k = next_tile++) < tiles.size();) {
                const Tile u = tiles[k];
                // With y = x, the rows of a block past a panel's diagonal are
                // the other order of pairs formed elsewhere.
                auto rows_end = [&](size_t panel) { return same ? std::min(u.a1, (panel + 1) * PANEL) : u.a1; };
                auto sums_of = [&](size_t panel) { return sums.data() + (panel - u.p0) * columns * PANEL; };
                for (size_t panel = u.p0; panel < u.p1; ++panel)
                    std::fill(sums_of(panel), sums_of(panel) + (rows_end(panel) - u.a0) * PANEL, 0.0);
                for (size_t i0 = 0; i0 < n; i0 += range) {
                    const size_t i1 = std::min(n, i0 + range);
                    for (size_t panel = u.p0; panel < u.p1; ++panel)
                        kernels.cross_rows(cx.panels.data(), n, i0, i1, u.a0, rows_end(panel),
                                           cy.panels.data() + panel * PANEL * n, sums_of(panel));
                }
                for (size_t panel = u.p0; panel < u.p1; ++panel) {
                    const size_t b0 = panel * PANEL, b1 = std::min(q, b0 + PANEL);
                    finish(kernels, sums_of(panel), u.a0, std::min(rows_end(panel), p), b0, b1, same, count,
                           cx.deviation.data(), cy.deviation.data(), df, out, p, forward.data(), backward.data());
                }
            }
        } catch (...) {
            failed = true;
            throw;
        }
    });
}

NUMTBX_FP_STRICT_END
