#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include "kendall_tau.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fisher_z.h"
#include "normal_tail.h"
#include "series_stats.h"

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The inversions of a[0 .. n), pairs i < j with a[i] > a[j]: insertion sort
// of short runs, then bottom-up merges between a and b. Leaves a and b
// scrambled.
uint64_t inversions(uint32_t* a, uint32_t* b, size_t n)
{
    constexpr size_t RUN = 32;  // the fastest at n = 1000 of 4 to 32
    uint64_t count = 0;
    for (size_t lo = 0; lo < n; lo += RUN) {
        const size_t hi = std::min(lo + RUN, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            const uint32_t v = a[i];
            size_t j = i;
            while (j > lo && a[j - 1] > v) {
                a[j] = a[j - 1];
                --j;
            }
            count += i - j;
            a[j] = v;
        }
    }
    for (size_t width = RUN; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            // Without branches (a random order mispredicts half of them);
            // taking from the right passes every element left in the left run.
            while (i < mid && j < hi) {
                const uint32_t ai = a[i], aj = a[j];
                const size_t right = aj < ai;
                b[k++] = right ? aj : ai;
                count += (mid - i) & (0 - right);
                i += 1 - right;
                j += right;
            }
            while (i < mid) b[k++] = a[i++];
            while (j < hi) b[k++] = a[j++];
        }
        std::swap(a, b);
    }
    return count;
}

// 128-bit unsigned sums for the counts of permutations up to 33! (below 2^123).
struct Wide {
    uint64_t hi = 0, lo = 0;
    void add(const Wide& w)
    {
        lo += w.lo;
        hi += w.hi + (lo < w.lo ? 1 : 0);
    }
    double value() const { return static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(lo); }
};

constexpr unsigned EXACT_MAX_N = 33;

// cdf[n][m] = Pr(D <= m) for n <= 33, from M(n, k) = sum_{j < n} M(n - 1, k - j),
// M(1, 0) = 1, each cumulative count and n! rounded once and divided once.
struct InversionTable {
    std::vector<double> cdf[EXACT_MAX_N + 1];
    InversionTable()
    {
        std::vector<Wide> count(1);
        count[0].lo = 1;
        Wide factorial;
        factorial.lo = 1;
        cdf[0].assign(1, 1.0);
        cdf[1].assign(1, 1.0);
        for (unsigned n = 2; n <= EXACT_MAX_N; ++n) {
            const size_t top = static_cast<size_t>(n) * (n - 1) / 2;
            std::vector<Wide> next(top + 1);
            for (size_t k = 0; k <= top; ++k)
                for (size_t j = 0; j < n && j <= k; ++j)
                    if (k - j < count.size()) next[k].add(count[k - j]);
            Wide f;
            for (unsigned i = 0; i < n; ++i) f.add(factorial);
            factorial = f;
            count.swap(next);
            const double total = factorial.value();
            Wide running;
            cdf[n].resize(top + 1);
            for (size_t k = 0; k <= top; ++k) {
                running.add(count[k]);
                cdf[n][k] = running.value() / total;
            }
        }
    }
};

// 1/n! and 1/(n - 1)!, Pr(D = 0) and Pr(D <= 1): n! is 0 inversions and
// n - 1 with one (one adjacent swap).
double inverse_factorial(uint64_t n)
{
    double f = 1.0;
    for (uint64_t k = 2; k <= n && f < std::numeric_limits<double>::infinity(); ++k) f = f * static_cast<double>(k);
    return 1.0 / f;
}

}  // namespace

double inversions_cdf(uint64_t n, uint64_t m)
{
    const uint64_t top = n < 2 ? 0 : n * (n - 1) / 2;
    if (m >= top) return 1.0;
    if (n <= EXACT_MAX_N) {
        static const InversionTable table;
        return table.cdf[n][m];
    }
    if (m <= 1) return m == 0 ? inverse_factorial(n) : inverse_factorial(n - 1);
    // D and top - D have one distribution.
    if (top - m - 1 <= 1) return 1.0 - inversions_cdf(n, top - m - 1);
    return NOT_A_NUMBER;
}

void kendall_series(const double* x, size_t n, KendallSeries& out)
{
    out = KendallSeries();
    for (size_t i = 0; i < n; ++i)
        if (std::isnan(x[i])) {
            out.has_nan = true;
            return;
        }
    out.order.resize(n);
    out.rank.resize(n);
    for (size_t i = 0; i < n; ++i) out.order[i] = static_cast<uint32_t>(i);
    std::sort(out.order.begin(), out.order.end(),
              [x](uint32_t a, uint32_t b) { return x[a] < x[b] || (!(x[b] < x[a]) && a < b); });
    uint32_t rank = 0;
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && x[out.order[last]] == x[out.order[first]]) ++last;
        for (size_t k = first; k < last; ++k) out.rank[out.order[k]] = rank;
        ++rank;
        const uint64_t t = last - first;
        if (t > 1) {
            out.tied_pairs += t * (t - 1) / 2;
            const double dt = static_cast<double>(t);
            out.ties_v = out.ties_v + dt * (dt - 1.0) * (2.0 * dt + 5.0);
            out.ties_1 = out.ties_1 + dt * (dt - 1.0);
            out.ties_2 = out.ties_2 + dt * (dt - 1.0) * (dt - 2.0);
        }
        first = last;
    }
}

KendallCounts kendall_counts(const KendallSeries& x, const KendallSeries& y, size_t n, KendallScratch& scratch)
{
    KendallCounts c;
    c.n = n;
    c.pairs = n < 2 ? 0 : static_cast<uint64_t>(n) * (n - 1) / 2;
    c.tied_x = x.tied_pairs;
    c.tied_y = y.tied_pairs;
    scratch.a.resize(n);
    scratch.b.resize(n);
    uint32_t* a = scratch.a.data();
    // y's ranks in the order of x; within a tie of x, ascending, so that its
    // pairs count as neither concordant nor discordant.
    for (size_t k = 0; k < n; ++k) a[k] = y.rank[x.order[k]];
    if (x.tied_pairs)
        for (size_t first = 0; first < n;) {
            const uint32_t group = x.rank[x.order[first]];
            size_t last = first + 1;
            while (last < n && x.rank[x.order[last]] == group) ++last;
            if (last - first > 1) {
                std::sort(a + first, a + last);
                for (size_t s = first; s < last;) {
                    size_t e = s + 1;
                    while (e < last && a[e] == a[s]) ++e;
                    const uint64_t t = e - s;
                    c.tied_both += t * (t - 1) / 2;
                    s = e;
                }
            }
            first = last;
        }
    c.discordant = inversions(a, scratch.b.data(), n);
    return c;
}

KendallStats kendall_stats(const KendallCounts& c, const KendallSeries& x, const KendallSeries& y, KendallTail tail)
{
    if (x.has_nan || y.has_nan || c.pairs == c.tied_x || c.pairs == c.tied_y)
        return {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
    // n_c - n_d, as a signed integer: below n0 in magnitude.
    const uint64_t untied = c.pairs - c.tied_x - c.tied_y + c.tied_both;
    const int64_t s = static_cast<int64_t>(untied - c.discordant) - static_cast<int64_t>(c.discordant);
    const double ds = static_cast<double>(s);
    const double r_raw =
        ds / std::sqrt(static_cast<double>(c.pairs - c.tied_x) * static_cast<double>(c.pairs - c.tied_y));
    const double r = std::min(std::max(r_raw, -1.0), 1.0);

    // Kendall's variance of n_c - n_d under independence, with both series'
    // ties; the sums of the two series are added first, so (x, y) and (y, x)
    // give the same bits.
    const double dn = static_cast<double>(c.n);
    const double v0 = dn * (dn - 1.0) * (2.0 * dn + 5.0);
    double var = (v0 - (x.ties_v + y.ties_v)) / 18.0 + (x.ties_1 * y.ties_1) / (2.0 * dn * (dn - 1.0));
    if (c.n > 2) var = var + (x.ties_2 * y.ties_2) / (9.0 * dn * (dn - 1.0) * (dn - 2.0));
    const double t = ds / std::sqrt(var);

    double p;
    const bool no_ties = x.tied_pairs == 0 && y.tied_pairs == 0;
    const uint64_t low = std::min(c.discordant, c.pairs - c.discordant);
    if (no_ties && (c.n <= EXACT_MAX_N || low <= 1)) {
        // tau > 0 for few discordant pairs: the right tail is Pr(D <= n_d).
        if (tail == KendallTail::Both) p = std::min(1.0, 2.0 * inversions_cdf(c.n, low));
        else if (tail == KendallTail::Right) p = inversions_cdf(c.n, c.discordant);
        else p = inversions_cdf(c.n, c.pairs - c.discordant);
    } else {
        if (tail == KendallTail::Both) p = 2.0 * normal_tail(std::fabs(t));
        else if (tail == KendallTail::Right) p = normal_tail(t);
        else p = normal_tail(-t);
    }
    return {r, fisher_z_of(r), t, p};
}

NUMTBX_FP_STRICT_END
