#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "arrays.h"
#include "kendall_tau.h"
#include "mid_ranks.h"
#include "pair_stats.h"
#include "pair_stats_pairwise.h"
#include "rank_pairs.h"
#include "plugin_call.h"
#include "run_on_threads.h"
#include "series_stats.h"
#include "standin.h"

using namespace support;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// n-by-k columns of every kind the mends treat apart: ordinary data at
// several offsets and scales, constants (whose rounded mean misses them),
// a NaN, an Inf, a copy or negated multiple of an earlier column (r at the
// clamp), data at 1e-20 (the guard) and data near overflow of the squares.
std::vector<double> random_columns(std::mt19937_64& rng, size_t n, size_t k)
{
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> kind(0, 11);
    std::vector<double> x(n * k);
    for (size_t c = 0; c < k; ++c) {
        double* v = x.data() + c * n;
        const int what = kind(rng);
        const double offset = what == 1 ? 1e6 : what == 2 ? -3.0 : 0.0;
        const double scale = what == 3 ? 1e-20 : what == 4 ? 1e150 : 1.0;
        for (size_t i = 0; i < n; ++i) v[i] = offset + scale * normal(rng);
        const size_t at = std::uniform_int_distribution<size_t>(0, n - 1)(rng);
        if (what == 5) std::fill(v, v + n, 0.1);
        if (what == 6) v[at] = NaN;
        if (what == 7) v[at] = at % 2 ? Inf : -Inf;
        if ((what == 8 || what == 9) && c > 0) {
            const double* u = x.data() + std::uniform_int_distribution<size_t>(0, c - 1)(rng) * n;
            for (size_t i = 0; i < n; ++i) v[i] = what == 8 ? u[i] : -7.0 * u[i];
        }
    }
    return x;
}

// The same bits, or both NaN: where a NaN of the data meets one that an
// operation makes (Inf - Inf), the sign of the result is that of the operand
// the compiler put first, in pairstat as here (the case tables' NaN matches
// any NaN too).
bool same_bits(double a, double b)
{
    return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b));
}

struct Tally {
    size_t pairs = 0, mismatches = 0;
    std::string first;
    void add(bool ok, const std::string& where)
    {
        ++pairs;
        if (!ok && mismatches++ == 0) first = where;
    }
};

void report(const char* what, const Tally& t)
{
    std::printf("%s: pairs compared %zu, mismatches %zu\n", what, t.pairs, t.mismatches);
    EXPECT_EQ(t.mismatches, 0u) << what << ", first at " << t.first;
}

// [R, Z, T] of pairstats through the loader; threads 0: the default.
std::vector<Value> pairstats_outputs(const ArrayPtr& x, const ArrayPtr* y, double df, unsigned threads)
{
    const ArrayPtr d = scalar(df), name(support::char_row("Threads")), k = scalar(threads);
    std::vector<const mxArray*> in = {x.get()};
    if (y) in.push_back(y->get());
    in.push_back(d.get());
    if (threads) {
        in.push_back(name.get());
        in.push_back(k.get());
    }
    const Result res = call("pairstats", 3, in);
    EXPECT_TRUE(res.ok) << res.message;
    return res.ok ? res.outputs : std::vector<Value>(3);
}

// Every entry against pairstat through the loader on the two columns.
void compare_with_pairstat(const std::vector<Value>& out, const std::vector<double>& x, const std::vector<double>& y,
                           size_t n, double df, Tally& tally)
{
    const size_t p = x.size() / n, q = y.size() / n;
    ASSERT_EQ(out.size(), 3u);
    for (const Value& v : out) ASSERT_TRUE(v.m == p && v.n == q) << v.m << "x" << v.n;
    const ArrayPtr d = scalar(df);
    for (size_t j = 0; j < q; ++j) {
        for (size_t i = 0; i < p; ++i) {
            const ArrayPtr a = matrix(n, 1, std::vector<double>(x.begin() + i * n, x.begin() + (i + 1) * n));
            const ArrayPtr b = matrix(n, 1, std::vector<double>(y.begin() + j * n, y.begin() + (j + 1) * n));
            const Result row = call("pairstat", 1, {&a, &b, &d});
            ASSERT_TRUE(row.ok) << row.message;
            bool ok = true;
            for (int s = 0; s < 3; ++s) ok = ok && same_bits(out[s].v[i + j * p], row.outputs[0].v[s]);
            tally.add(ok, "(" + std::to_string(i) + ", " + std::to_string(j) + ") n " + std::to_string(n));
        }
    }
}

TEST(Pairstats, EveryEntryHasTheBitsOfPairstatAtEveryThreadCount)
{
    std::mt19937_64 rng(20);
    Tally tally;
    struct Shape {
        size_t n, p, q;  // q 0: the one-matrix form
    };
    for (const Shape s : {Shape{1, 5, 0}, Shape{2, 9, 0}, Shape{3, 40, 0}, Shape{1000, 37, 0}, Shape{7, 300, 0},
                          Shape{1, 3, 4}, Shape{3, 17, 33}, Shape{1000, 21, 9}}) {
        const std::vector<double> xv = random_columns(rng, s.n, s.p);
        const std::vector<double> yv = s.q ? random_columns(rng, s.n, s.q) : xv;
        const ArrayPtr x = matrix(s.n, s.p, xv), y = matrix(s.n, s.q, yv);
        const double df = static_cast<double>(s.n) - 2;
        const std::vector<Value> first = pairstats_outputs(x, s.q ? &y : nullptr, df, 1);
        compare_with_pairstat(first, xv, yv, s.n, df, tally);
        for (unsigned threads : {2u, 7u, 0u}) {
            const std::vector<Value> again = pairstats_outputs(x, s.q ? &y : nullptr, df, threads);
            ASSERT_EQ(again.size(), 3u);
            for (int k = 0; k < 3; ++k)
                for (size_t e = 0; e < first[k].v.size(); ++e)
                    ASSERT_TRUE(same_bits(first[k].v[e], again[k].v[e]))
                        << "threads " << threads << " output " << k << " element " << e << " n " << s.n;
        }
    }
    report("pairstats against pairstat through the loader", tally);
}

// P has the bits of 2 * tprob(|T|, df) at every entry, on one thread and on
// several (the entries split in runs over the threads).
TEST(Pairstats, PHasTheBitsOfTwiceTprobOfAbsT)
{
    std::mt19937_64 rng(21);
    const size_t n = 30, p = 70;
    const ArrayPtr x = matrix(n, p, random_columns(rng, n, p));
    const double df = 28;
    for (unsigned threads : {1u, 5u}) {
        const ArrayPtr d = scalar(df), name(support::char_row("Threads")), k = scalar(threads);
        const Result res = call("pairstats", 4, std::vector<const mxArray*>{x.get(), d.get(), name.get(), k.get()});
        ASSERT_TRUE(res.ok) << res.message;
        ASSERT_EQ(res.outputs.size(), 4u);
        std::vector<double> abs_t = res.outputs[2].v;
        for (double& v : abs_t) v = std::fabs(v);
        const ArrayPtr at = matrix(p, p, abs_t);
        const Result tp = call("tprob", 1, {&at, &d});
        ASSERT_TRUE(tp.ok) << tp.message;
        for (size_t e = 0; e < abs_t.size(); ++e)
            ASSERT_TRUE(same_bits(res.outputs[3].v[e], 2.0 * tp.outputs[0].v[e])) << "threads " << threads << " entry " << e;
    }
}

// Every kernel this CPU runs, against series_stats on the pair directly:
// sizes that leave partial tiles, blocks and panels, and a guard column past
// the end of each output, which nothing may write. On one thread, 700 rows give tiles of four panels whose sums are
// put back and taken up over row ranges of 320, 320 and 60 (of X's pairs,
// on and above the diagonal, and of X against Y).
TEST(Pairstats, EveryKernelGivesTheBitsOfSeriesStats)
{
    std::mt19937_64 rng(2020);
    for (const PairKernel kernel : {PairKernel::Baseline, PairKernel::Avx2, PairKernel::Avx512}) {
        if (!pair_kernel_available(kernel)) {
            std::printf("kernel %s: not on this CPU\n", pair_kernel_name(kernel));
            continue;
        }
        Tally tally;
        struct Shape {
            size_t n, p, q;
            unsigned threads;
        };
        for (const Shape s : {Shape{333, 67, 0, 3}, Shape{1, 19, 0, 3}, Shape{5, 33, 70, 3}, Shape{1000, 263, 0, 3},
                              Shape{700, 400, 0, 1}, Shape{700, 200, 300, 1}, Shape{700, 400, 0, 2}}) {
            const std::vector<double> x = random_columns(rng, s.n, s.p);
            const std::vector<double> y = s.q ? random_columns(rng, s.n, s.q) : x;
            // A column of guard values past the end, which nothing may write.
            const size_t q = s.q ? s.q : s.p, size = s.p * q;
            std::vector<double> r(size + s.p, -5.0), z(size + s.p, -5.0), t(size + s.p, -5.0);
            PairStatsOutputs out;
            out.r = r.data();
            out.z = z.data();
            out.t = t.data();
            pair_stats(x.data(), s.p, s.q ? y.data() : nullptr, q, s.n, 3.5, out, s.threads, kernel);
            for (size_t at = size; at < r.size(); ++at)
                ASSERT_TRUE(r[at] == -5.0 && z[at] == -5.0 && t[at] == -5.0) << "written past the end at " << at;
            for (size_t j = 0; j < q; ++j) {
                for (size_t i = 0; i < s.p; ++i) {
                    const size_t at = i + j * s.p;
                    const SeriesStats e = series_stats(x.data() + i * s.n, y.data() + j * s.n, s.n, 3.5);
                    tally.add(same_bits(r[at], e.r) && same_bits(z[at], e.z) && same_bits(t[at], e.t),
                              "(" + std::to_string(i) + ", " + std::to_string(j) + ") n " + std::to_string(s.n) +
                                  " p " + std::to_string(s.p) + " q " + std::to_string(s.q));
                }
            }
        }
        report((std::string("kernel ") + pair_kernel_name(kernel) + " against series_stats").c_str(), tally);
    }
}

TEST(Pairstats, OneOutputComputesROnly)
{
    const std::vector<double> xv = {1, 2, 3, 4, 1, 3, 2, 4, 7, 4, 8, 9};
    const ArrayPtr x = matrix(4, 3, xv), df = scalar(2);
    for (int nlhs : {0, 1}) {
        const Result res = call("pairstats", nlhs, {&x, &df});
        ASSERT_TRUE(res.ok) << res.message;
        ASSERT_EQ(res.outputs.size(), 1u);
        const SeriesStats e = series_stats(xv.data() + 8, xv.data(), 4, 2);
        EXPECT_TRUE(same_bits(res.outputs[0].v[2], e.r));
    }
}

// Errors whose inputs the case table cannot write: the identifiers are the
// table's (tests/cases/pairstats.tsv).
TEST(Pairstats, ErrorsComeBeforeAnyOutput)
{
    const ArrayPtr x = matrix(3, 2, {1, 2, 3, 3, 1, 2}), df = scalar(1);
    const ArrayPtr name(support::char_row("Threads")), other(support::char_row("ThreadsX"));
    const ArrayPtr nan = scalar(NaN), big = scalar(1e300), two = row({2, 3}), cells(standin::create_cell(1, 1));
    struct Case {
        std::vector<const mxArray*> in;
        const char* id;
    };
    for (const Case& c : std::vector<Case>{
             {{x.get(), df.get(), name.get(), nan.get()}, "numtbx:pairstats:BadThreads"},
             {{x.get(), df.get(), name.get(), two.get()}, "numtbx:pairstats:BadThreads"},
             {{x.get(), df.get(), name.get(), cells.get()}, "numtbx:pairstats:BadThreads"},
             {{x.get(), df.get(), other.get(), df.get()}, "numtbx:pairstats:UnknownOption"},
             {{x.get(), df.get(), cells.get(), df.get()}, "numtbx:pairstats:NumInputs"},
             {{cells.get(), df.get()}, "numtbx:pairstats:NotRealDouble"},
         }) {
        const Result res = call("pairstats", 1, c.in);
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.identifier, c.id) << res.message;
    }
    // A huge count is a whole number: it runs on the hardware threads at most.
    const Result res = call("pairstats", 1, {x.get(), df.get(), name.get(), big.get()});
    EXPECT_TRUE(res.ok) << res.message;
}

TEST(Pairstats, OutputsPastTheMemoryBudgetEndInTheHostsError)
{
    const size_t limit = standin::memory_limit();
    standin::set_memory_limit(size_t(1) << 20);
    const ArrayPtr x = matrix(1, 2000), df = scalar(1);
    const Result res = call("pairstats", 3, {&x, &df});
    standin::set_memory_limit(limit);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.message, "Out of memory.");
}

TEST(Pairstats, WorkingMemoryThatCannotBeHadIsBadAlloc)
{
    // Sizes whose working arrays cannot even be counted in bytes: refused
    // before any element is read.
    double r = 0;
    PairStatsOutputs out;
    out.r = &r;
    EXPECT_THROW(pair_stats(nullptr, 1, nullptr, 1, std::numeric_limits<size_t>::max() / 4, 1.0, out, 2),
                 std::bad_alloc);
}

TEST(Pairstats, AWorkerFailureComesBackToTheCallingThreadAfterAllEnd)
{
    std::atomic<int> ended(0);
    EXPECT_THROW(run_on_threads(7,
                                [&](unsigned worker) {
                                    ++ended;
                                    if (worker == 3) throw std::bad_alloc();
                                }),
                 std::bad_alloc);
    EXPECT_EQ(ended.load(), 7);
}

// A thread that cannot be started leaves its share to the others: every
// piece taken from the counter runs, whichever start fails.
TEST(Pairstats, WorkRunsOnTheThreadsThatStarted)
{
    for (unsigned fail_at : {1u, 2u, 6u}) {
        unsigned starts = 0;
        auto start = [&](auto body, unsigned worker) {
            if (++starts >= fail_at) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(body, worker);
        };
        std::atomic<size_t> next(0), done(0);
        std::atomic<unsigned> workers(0);
        run_on_threads(8, [&](unsigned) {
            ++workers;
            while (next++ < 1000) ++done;
        }, start);
        EXPECT_EQ(done.load(), 1000u) << "start " << fail_at << " fails";
        EXPECT_EQ(workers.load(), fail_at) << "start " << fail_at << " fails";
    }
}

#if defined(__linux__)
// A process held to fewer CPUs than the machine has (taskset, a container's
// set) runs no more threads by default than it may use: two threads on one
// CPU would only take turns.
TEST(Pairstats, TheDefaultThreadsAreTheCPUsTheProcessMayUse)
{
    cpu_set_t kept;
    ASSERT_EQ(sched_getaffinity(0, sizeof kept, &kept), 0);
    int first = 0;
    while (!CPU_ISSET(first, &kept)) ++first;
    for (int count : {1, 2}) {
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int c = first, set = 0; c < CPU_SETSIZE && set < count; ++c)
            if (CPU_ISSET(c, &kept)) CPU_SET(c, &held), ++set;
        ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
        const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&held));
        EXPECT_EQ(usable_cpus(), allowed);
        // work for far more threads than any machine has
        EXPECT_EQ(pair_stats_threads(20000, 20000, 10000, true), allowed);
        EXPECT_EQ(kendall_pairs_threads(20000, 20000, 10000, true), allowed);
        ASSERT_EQ(sched_setaffinity(0, sizeof kept, &kept), 0);
    }
    EXPECT_EQ(usable_cpus(), static_cast<unsigned>(CPU_COUNT(&kept)));
}
#endif

// Columns with NaN in every pattern the pairwise form treats apart: at the
// ends, in all rows but two, in every row; a column constant on the rows a
// partner leaves (its mean is then that value, not the rounded sum over the
// count), -0 and Inf (data, not missing).
std::vector<double> columns_with_gaps(std::mt19937_64& rng, size_t n, size_t k)
{
    std::vector<double> x = random_columns(rng, n, k);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<size_t> row(0, n - 1);
    for (size_t c = 0; c < k; ++c) {
        double* v = x.data() + c * n;
        switch (kind(rng)) {
        case 0: v[0] = NaN; v[n - 1] = NaN; break;
        case 1: for (size_t i = 2; i < n; ++i) v[i] = NaN; break;
        case 2: std::fill(v, v + n, NaN); break;
        case 3: std::fill(v, v + n, 0.1); v[row(rng)] = 5.0; v[row(rng)] = NaN; break;
        case 4: for (size_t i = 0; i < n; ++i) if (row(rng) < n / 10 + 1) v[i] = NaN; break;
        case 5: v[row(rng)] = -0.0; v[row(rng)] = NaN; break;
        case 6: v[row(rng)] = Inf; v[row(rng)] = NaN; break;
        default: break;  // as random_columns made it
        }
    }
    // The constant columns' outlier rows NaN in some partner: column 0.
    for (size_t c = 0; c < k; ++c)
        if (x[c * n] == 0.1)
            for (size_t i = 0; i < n; ++i)
                if (x[c * n + i] == 5.0) x[i] = NaN;
    return x;
}

// Entry (i, j) against series_stats on the rows where both are not NaN.
void compare_pairwise(const std::vector<Value>& out, const std::vector<double>& x, const std::vector<double>& y,
                      size_t n, const PairDf& df, Tally& tally)
{
    const size_t p = x.size() / n, q = y.size() / n;
    ASSERT_EQ(out.size(), 5u);
    for (size_t j = 0; j < q; ++j) {
        for (size_t i = 0; i < p; ++i) {
            std::vector<double> a, b;
            for (size_t k = 0; k < n; ++k) {
                const double u = x[i * n + k], v = y[j * n + k];
                if (u == u && v == v) {
                    a.push_back(u);
                    b.push_back(v);
                }
            }
            const size_t e = i + j * p, m = a.size();
            const double d = df.of(static_cast<double>(m));
            bool ok = out[4].v[e] == static_cast<double>(m);
            if (m < MISSING_MIN_ROWS) {
                for (int s = 0; s < 4; ++s) ok = ok && std::isnan(out[s].v[e]);
            } else {
                const SeriesStats st = series_stats(a.data(), b.data(), m, d);
                ok = ok && same_bits(out[0].v[e], st.r) && same_bits(out[1].v[e], st.z) && same_bits(out[2].v[e], st.t);
            }
            tally.add(ok, "(" + std::to_string(i) + ", " + std::to_string(j) + ") n " + std::to_string(n));
        }
    }
}

std::vector<Value> pairstats_rows(const ArrayPtr& x, const ArrayPtr* y, const PairDf& df, const char* rows,
                                  unsigned threads)
{
    const ArrayPtr d = df.df_default ? matrix(0, 0) : scalar(df.df), rname(support::char_row("Rows")),
                   rvalue(support::char_row(rows)), tname(support::char_row("Threads")), k = scalar(threads);
    std::vector<const mxArray*> in = {x.get()};
    if (y) in.push_back(y->get());
    in.insert(in.end(), {d.get(), rname.get(), rvalue.get(), tname.get(), k.get()});
    const Result res = call("pairstats", 5, in);
    EXPECT_TRUE(res.ok) << res.message;
    return res.ok ? res.outputs : std::vector<Value>(5);
}

TEST(Pairstats, PairwiseEntriesHaveTheBitsOfSeriesStatsOnTheirRows)
{
    std::mt19937_64 rng(29);
    Tally tally;
    struct Shape {
        size_t n, p, q;  // q 0: the one-matrix form
    };
    for (const Shape s : {Shape{1, 4, 0}, Shape{2, 9, 0}, Shape{3, 40, 0}, Shape{300, 37, 0}, Shape{7, 70, 0},
                          Shape{3, 17, 33}, Shape{200, 21, 9}, Shape{50, 3, 40}}) {
        const std::vector<double> xv = columns_with_gaps(rng, s.n, s.p);
        const std::vector<double> yv = s.q ? columns_with_gaps(rng, s.n, s.q) : xv;
        const ArrayPtr x = matrix(s.n, s.p, xv), y = matrix(s.n, s.q, yv);
        for (const PairDf df : {PairDf{true, 0.0}, PairDf{false, 4.5}}) {
            const std::vector<Value> first = pairstats_rows(x, s.q ? &y : nullptr, df, "pairwise", 1);
            compare_pairwise(first, xv, yv, s.n, df, tally);
            const std::vector<Value> again = pairstats_rows(x, s.q ? &y : nullptr, df, "pairwise", 7);
            for (int k = 0; k < 5; ++k)
                for (size_t e = 0; e < first[k].v.size(); ++e)
                    ASSERT_TRUE(same_bits(first[k].v[e], again[k].v[e])) << "7 threads, output " << k << " entry " << e;
        }
    }
    report("pairwise against series_stats on each pair's rows", tally);
}

// Every pairwise kernel this CPU runs (AVX-512 runs AVX2's), on the routine
// directly: the same bits as series_stats on each pair's rows, with a guard
// column past the end of each output, which nothing may write.
TEST(Pairstats, EveryPairwiseKernelGivesTheBitsOfSeriesStats)
{
    std::mt19937_64 rng(32);
    for (const PairKernel kernel : {PairKernel::Baseline, PairKernel::Avx2}) {
        if (!pair_kernel_available(kernel)) {
            std::printf("pairwise kernel %s: not on this CPU\n", pair_kernel_name(kernel));
            continue;
        }
        Tally tally;
        struct Shape {
            size_t n, p, q;
        };
        for (const Shape s : {Shape{40, 45, 0}, Shape{7, 13, 21}, Shape{300, 30, 0}}) {
            const std::vector<double> x = columns_with_gaps(rng, s.n, s.p);
            const std::vector<double> y = s.q ? columns_with_gaps(rng, s.n, s.q) : x;
            // A column of guard values past the end, which nothing may write.
            const size_t q = s.q ? s.q : s.p, size = s.p * q;
            std::vector<double> r(size + s.p, -5.0), z(size + s.p, -5.0), t(size + s.p, -5.0), rows(size + s.p, -5.0);
            PairStatsOutputs out;
            out.r = r.data();
            out.z = z.data();
            out.t = t.data();
            const PairDf df{true, 0.0};
            pair_stats_pairwise(x.data(), s.p, s.q ? y.data() : nullptr, q, s.n, df, out, rows.data(), 3, kernel);
            for (size_t at = size; at < r.size(); ++at)
                ASSERT_TRUE(r[at] == -5.0 && rows[at] == -5.0) << "written past the end at " << at;
            for (size_t j = 0; j < q; ++j) {
                for (size_t i = 0; i < s.p; ++i) {
                    const size_t at = i + j * s.p;
                    std::vector<double> a, b;
                    for (size_t k = 0; k < s.n; ++k)
                        if (x[i * s.n + k] == x[i * s.n + k] && y[j * s.n + k] == y[j * s.n + k]) {
                            a.push_back(x[i * s.n + k]);
                            b.push_back(y[j * s.n + k]);
                        }
                    bool ok = rows[at] == static_cast<double>(a.size());
                    if (a.size() < MISSING_MIN_ROWS) {
                        ok = ok && std::isnan(r[at]) && std::isnan(z[at]) && std::isnan(t[at]);
                    } else {
                        const SeriesStats e = series_stats(a.data(), b.data(), a.size(), a.size() - 2.0);
                        ok = ok && same_bits(r[at], e.r) && same_bits(z[at], e.z) && same_bits(t[at], e.t);
                    }
                    tally.add(ok, "(" + std::to_string(i) + ", " + std::to_string(j) + ") n " + std::to_string(s.n));
                }
            }
        }
        report((std::string("pairwise kernel ") + pair_kernel_name(kernel) + " against series_stats").c_str(), tally);
    }
}

// Without a NaN, 'pairwise' and 'complete' are 'all', bit for bit.
TEST(Pairstats, WithoutNaNEveryRowsFormIsAll)
{
    std::mt19937_64 rng(30);
    std::vector<double> xv = random_columns(rng, 60, 50);
    for (double& v : xv)
        if (v != v) v = 1.0;
    const ArrayPtr x = matrix(60, 50, xv);
    const PairDf df{false, 58};
    const std::vector<Value> all = pairstats_rows(x, nullptr, df, "all", 3);
    for (const char* rows : {"pairwise", "complete"}) {
        const std::vector<Value> other = pairstats_rows(x, nullptr, df, rows, 3);
        for (int k = 0; k < 5; ++k)
            for (size_t e = 0; e < all[k].v.size(); ++e)
                ASSERT_TRUE(same_bits(all[k].v[e], other[k].v[e])) << rows << " output " << k << " entry " << e;
    }
}

// P for each tail: 2 tprob(|T|, df), tprob(T, df), tprob(-T, df), df each
// pair's own under 'pairwise' with the default.
TEST(Pairstats, PFollowsTheTailAndEachPairsDf)
{
    std::mt19937_64 rng(31);
    const size_t n = 40, p = 30;
    const ArrayPtr x = matrix(n, p, columns_with_gaps(rng, n, p)), none = matrix(0, 0);
    const ArrayPtr rname(support::char_row("Rows")), pairwise(support::char_row("pairwise")),
        tname(support::char_row("TAIL"));
    for (const char* tail : {"both", "Right", "left"}) {
        const ArrayPtr tvalue(support::char_row(tail));
        const Result res = call("pairstats", 5, {x.get(), none.get(), rname.get(), pairwise.get(), tname.get(), tvalue.get()});
        ASSERT_TRUE(res.ok) << res.message;
        std::vector<double> t = res.outputs[2].v, df = res.outputs[4].v;
        for (size_t e = 0; e < t.size(); ++e) {
            if (tail[0] == 'b') t[e] = std::fabs(t[e]);
            if (tail[0] == 'l') t[e] = -t[e];
            df[e] = df[e] - 2;
        }
        const ArrayPtr at = matrix(p, p, t), adf = matrix(p, p, df);
        const Result tp = call("tprob", 1, {&at, &adf});
        ASSERT_TRUE(tp.ok) << tp.message;
        for (size_t e = 0; e < t.size(); ++e) {
            const double want = tail[0] == 'b' ? 2.0 * tp.outputs[0].v[e] : tp.outputs[0].v[e];
            ASSERT_TRUE(same_bits(res.outputs[3].v[e], want)) << tail << " entry " << e;
        }
    }
}

}  // namespace

namespace {

// Columns with every kind of tie: few distinct values, many, none, constant.
std::vector<double> tied_columns(std::mt19937_64& rng, size_t n, size_t k)
{
    std::vector<double> x(n * k);
    for (size_t c = 0; c < k; ++c) {
        const int levels = c % 4 == 0 ? 2 : c % 4 == 1 ? 7 : c % 4 == 2 ? 1 << 30 : 1;
        std::uniform_int_distribution<int> value(0, levels - 1);
        for (size_t i = 0; i < n; ++i) x[c * n + i] = value(rng) * 0.5;
    }
    return x;
}

// The five counts pair by pair, the O(n^2) definition.
KendallCounts counted(const double* x, const double* y, size_t n)
{
    KendallCounts c;
    c.n = n;
    uint64_t concordant = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            ++c.pairs;
            const double dx = x[i] - x[j], dy = y[i] - y[j];
            if (dx == 0 && dy == 0) ++c.tied_both;
            else if (dx == 0) ++c.tied_x;
            else if (dy == 0) ++c.tied_y;
            else if ((dx > 0) == (dy > 0)) ++concordant;
            else ++c.discordant;
        }
    c.tied_x += c.tied_both;  // kendall_counts counts a tie in x whatever y does
    c.tied_y += c.tied_both;
    return c;
}

}  // namespace

TEST(Kendall, MergeSortCountsAreThoseCountedPairByPair)
{
    std::mt19937_64 rng(30);
    KendallScratch scratch;
    for (size_t n : {1u, 2u, 3u, 31u, 32u, 33u, 64u, 65u, 200u, 1000u}) {
        const size_t k = 8;
        const std::vector<double> x = tied_columns(rng, n, k);
        std::vector<KendallSeries> s(k);
        for (size_t c = 0; c < k; ++c) kendall_series(x.data() + c * n, n, s[c]);
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j) {
                const KendallCounts got = kendall_counts(s[i], s[j], n, scratch);
                const KendallCounts want = counted(x.data() + i * n, x.data() + j * n, n);
                EXPECT_EQ(got.pairs, want.pairs) << n << " " << i << " " << j;
                EXPECT_EQ(got.tied_x, want.tied_x) << n << " " << i << " " << j;
                EXPECT_EQ(got.tied_y, want.tied_y) << n << " " << i << " " << j;
                EXPECT_EQ(got.tied_both, want.tied_both) << n << " " << i << " " << j;
                EXPECT_EQ(got.discordant, want.discordant) << n << " " << i << " " << j;
            }
    }
}

TEST(Kendall, InversionDistributionSumsToOneAndIsSymmetric)
{
    // Pr(D <= top) = 1, Pr(D <= m) + Pr(D <= top - m - 1) = 1 (D and top - D
    // have one law), Pr(D = 0) = 1/n!; at n = 33 and 34 the table and the
    // closed forms meet.
    for (uint64_t n : {2u, 3u, 4u, 10u, 33u}) {
        const uint64_t top = n * (n - 1) / 2;
        EXPECT_EQ(inversions_cdf(n, top), 1.0);
        for (uint64_t m = 0; m < top; ++m)
            EXPECT_NEAR(inversions_cdf(n, m) + inversions_cdf(n, top - m - 1), 1.0, 4e-16) << n << " " << m;
    }
    EXPECT_EQ(inversions_cdf(4, 0), 1.0 / 24);
    EXPECT_EQ(inversions_cdf(4, 1), 4.0 / 24);  // 1 + 3 permutations
    EXPECT_EQ(inversions_cdf(4, 2), 9.0 / 24);  // + 5
    EXPECT_NEAR(inversions_cdf(34, 1) / inversions_cdf(33, 0), 1.0, 1e-14);  // both 1/33!
    EXPECT_TRUE(std::isnan(inversions_cdf(34, 2)));
}

TEST(Kendall, EveryThreadCountGivesTheBitsOfOnePairAtATime)
{
    std::mt19937_64 rng(31);
    const size_t n = 97, p = 11, q = 5;
    std::vector<double> x = tied_columns(rng, n, p), y = tied_columns(rng, n, q);
    x[3 * n + 7] = NaN;
    KendallScratch scratch;
    for (const bool same : {true, false}) {
        const size_t cols = same ? p : q;
        const double* yy = same ? x.data() : y.data();
        for (unsigned threads : {1u, 3u, 16u}) {
            std::vector<double> r(p * cols), z(p * cols), t(p * cols), pv(p * cols);
            KendallOutputs out;
            out.r = r.data(), out.z = z.data(), out.t = t.data(), out.p = pv.data();
            kendall_pairs(x.data(), p, same ? nullptr : y.data(), cols, n, KendallTail::Both, out, false, nullptr, threads);
            for (size_t j = 0; j < cols; ++j)
                for (size_t i = 0; i < p; ++i) {
                    KendallSeries a, b;
                    kendall_series(x.data() + i * n, n, a);
                    kendall_series(yy + j * n, n, b);
                    const KendallCounts c =
                        a.has_nan || b.has_nan ? KendallCounts() : kendall_counts(a, b, n, scratch);
                    const KendallStats s = kendall_stats(c, a, b, KendallTail::Both);
                    const size_t at = i + j * p;
                    EXPECT_TRUE(same_bits(r[at], s.r)) << i << " " << j << " threads " << threads;
                    EXPECT_TRUE(same_bits(z[at], s.z)) << i << " " << j;
                    EXPECT_TRUE(same_bits(t[at], s.t)) << i << " " << j;
                    EXPECT_TRUE(same_bits(pv[at], s.p)) << i << " " << j;
                }
        }
    }
}

TEST(Spearman, MidRanksAreTheMeanOfTheRanksATieSpans)
{
    const double x[] = {3.0, -0.0, 7.0, 0.0, 3.0, 3.0, -Inf};
    const double want[] = {5.0, 2.5, 7.0, 2.5, 5.0, 5.0, 1.0};
    double got[7];
    std::vector<size_t> order;
    mid_ranks(x, 7, got, order);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], want[i]) << i;
    const double with_nan[] = {1.0, NaN, 2.0};
    mid_ranks(with_nan, 3, got, order);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(got[i])) << i;
}
