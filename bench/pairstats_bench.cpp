// pairstats' routine on K = 2000 series of n = 1000: the cross-sum kernels
// alone on one thread beside the core's peak for one multiply and one add per
// element (a loop of independent register chains, no memory), and the whole
// routine at several thread counts. Then the plug-in through the loader on
// the grid of sizes that bench/report.py sets beside numpy's corrcoef, the
// outputs created by the host and written by the call as a user's call
// writes them. Counters: pair-elements per second.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"
#include "pair_kernels.h"
#include "pair_stats.h"
#include "run_on_threads.h"

namespace {

constexpr size_t K = 2000, N = 1000;

const std::vector<double>& data()
{
    static const std::vector<double> x = [] {
        std::vector<double> v(K * N);
        std::mt19937_64 rng(1);
        std::normal_distribution<double> normal;
        for (double& e : v) e = normal(rng);
        return v;
    }();
    return x;
}

#if defined(NUMTBX_PAIR_KERNELS_X86)
// CHAINS vectors of L lanes, each acc = acc + a * b with a and b in
// registers: what the core can do per cycle at best, bar the memory. The
// empty asm makes b unknown at each step, so that nothing is folded or
// hoisted. A macro, not a template: the loop must be compiled for the target
// of the function it stands in.
#define PEAK_LOOP(L, CHAINS)                                                                             \
    typedef double V __attribute__((vector_size(8 * L)));                                                \
    const long steps = 1 << 16;                                                                          \
    for (auto _ : state) {                                                                               \
        V acc[CHAINS], a[CHAINS], b;                                                                     \
        for (int c = 0; c < CHAINS; ++c) {                                                               \
            acc[c] = V{} + 0.0;                                                                          \
            a[c] = V{} + (1.0 + 1e-9 * c);                                                               \
        }                                                                                                \
        b = V{} + 1e-3;                                                                                  \
        for (long s = 0; s < steps; ++s) {                                                               \
            __asm__("" : "+v"(b));                                                                       \
            _Pragma("GCC unroll 32") for (int c = 0; c < CHAINS; ++c) acc[c] = acc[c] + a[c] * b;       \
        }                                                                                                \
        for (int c = 0; c < CHAINS; ++c) benchmark::DoNotOptimize(acc[c]);                               \
    }                                                                                                    \
    state.counters["pair_elements_per_s"] = benchmark::Counter(                                          \
        static_cast<double>(state.iterations()) * steps * CHAINS * L, benchmark::Counter::kIsRate)

#pragma GCC push_options
#pragma GCC target("avx512f")
void BM_peak_avx512(benchmark::State& state)
{
    if (!pair_kernel_available(PairKernel::Avx512)) return state.SkipWithError("AVX-512 not on this CPU");
    PEAK_LOOP(8, 16);
}
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2")
void BM_peak_avx2(benchmark::State& state)
{
    if (!pair_kernel_available(PairKernel::Avx2)) return state.SkipWithError("AVX2 not on this CPU");
    PEAK_LOOP(4, 12);
}
#pragma GCC pop_options
void BM_peak_sse2(benchmark::State& state)
{
    PEAK_LOOP(2, 12);
}

// The loop of BM_peak over `steps` steps, its sum returned so that nothing
// is left out; pair-elements a step: L * CHAINS.
#define PEAK_STEPS(L, CHAINS)                                                                            \
    typedef double V __attribute__((vector_size(8 * L)));                                                \
    V acc[CHAINS], a[CHAINS], b = V{} + 1e-3;                                                            \
    for (int c = 0; c < CHAINS; ++c) {                                                                   \
        acc[c] = V{} + 0.0;                                                                              \
        a[c] = V{} + (1.0 + 1e-9 * c);                                                                   \
    }                                                                                                    \
    for (long s = 0; s < steps; ++s) {                                                                   \
        __asm__("" : "+v"(b));                                                                           \
        _Pragma("GCC unroll 32") for (int c = 0; c < CHAINS; ++c) acc[c] = acc[c] + a[c] * b;           \
    }                                                                                                    \
    double sum = 0.0;                                                                                    \
    for (int c = 0; c < CHAINS; ++c)                                                                     \
        for (int l = 0; l < L; ++l) sum = sum + acc[c][l];                                               \
    return sum

#pragma GCC push_options
#pragma GCC target("avx512f")
double peak_steps_avx512(long steps)
{
    PEAK_STEPS(8, 16);
}
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2")
double peak_steps_avx2(long steps)
{
    PEAK_STEPS(4, 12);
}
#pragma GCC pop_options

// The platform's ceiling for the routine's threads: the register-only work
// of BM_peak, as many pair-elements as the routine's at K = 2000, n = 1000,
// on state.range(0) threads (0: every hardware thread) started as the
// routine starts its own, which take it in equal pieces by turns, eight a
// thread, as the routine takes its tiles. Its time on k threads against one
// is the best the cores give k threads together (shared power, clock and
// other work on the machine), with no memory at all.
void BM_peak_threads(benchmark::State& state)
{
    const bool wide = pair_kernel_available(PairKernel::Avx512);
    if (!wide && !pair_kernel_available(PairKernel::Avx2)) return state.SkipWithError("no AVX2 on this CPU");
    const unsigned threads =
        state.range(0) ? static_cast<unsigned>(state.range(0)) : usable_cpus();
    const double work = 0.5 * K * (K + 1.0) * N;
    const long per_step = wide ? 8 * 16 : 4 * 12, pieces = 8 * static_cast<long>(threads);
    const long piece_steps = static_cast<long>(work / per_step / pieces);
    for (auto _ : state) {
        std::atomic<long> next(0);
        run_on_threads(threads, [&](unsigned) {
            for (long k; (k = next++) < pieces;)
                benchmark::DoNotOptimize(wide ? peak_steps_avx512(piece_steps) : peak_steps_avx2(piece_steps));
        });
    }
    state.counters["pair_elements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * pieces * piece_steps * per_step, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_peak_threads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// The cross sums of the first 256 columns against every panel of 2000 columns
// (the kernel's whole job for 256 x 2000 pairs), on one thread.
void BM_kernel(benchmark::State& state, PairKernel which)
{
    if (!pair_kernel_available(which)) {
        state.SkipWithError("kernel not on this CPU");
        return;
    }
    pair_kernels::CrossKernel cross = pair_kernels::cross_baseline;
#if defined(NUMTBX_PAIR_KERNELS_X86)
    if (which == PairKernel::Avx512) cross = pair_kernels::cross_avx512;
    if (which == PairKernel::Avx2) cross = pair_kernels::cross_avx2;
#endif
    const size_t a = 256, panels = (K + pair_kernels::PANEL - 1) / pair_kernels::PANEL;
    std::vector<double> packed(panels * pair_kernels::PANEL * N), sums(a * pair_kernels::PANEL);
    const std::vector<double>& x = data();
    for (size_t c = 0; c < K; ++c)
        for (size_t i = 0; i < N; ++i)
            packed[(c / pair_kernels::PANEL) * pair_kernels::PANEL * N + i * pair_kernels::PANEL +
                   c % pair_kernels::PANEL] = x[c * N + i];
    for (auto _ : state) {
        for (size_t p = 0; p < panels; ++p) {
            cross(packed.data(), N, 0, a, packed.data() + p * pair_kernels::PANEL * N, sums.data());
            benchmark::DoNotOptimize(sums.data());
        }
    }
    state.counters["pair_elements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * a * panels * pair_kernels::PANEL * N, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_kernel, baseline, PairKernel::Baseline);
BENCHMARK_CAPTURE(BM_kernel, avx2, PairKernel::Avx2);
BENCHMARK_CAPTURE(BM_kernel, avx512, PairKernel::Avx512);

// The whole routine, R only, n = 1000, K = state.range(0) (2000 or 4000:
// the data of K = 2000 twice over), on state.range(1) threads (0: every
// hardware thread), with the kernel given; R is made once, so that its
// pages are not the measure.
void pairstats_threads(benchmark::State& state, PairKernel kernel)
{
    if (!pair_kernel_available(kernel)) return state.SkipWithError("kernel not on this CPU");
    const size_t k = static_cast<size_t>(state.range(0));
    std::vector<double> x = data();
    while (x.size() < k * N) x.insert(x.end(), data().begin(), data().end());
    x.resize(k * N);
    std::vector<double> r(k * k);
    PairStatsOutputs out;
    out.r = r.data();
    const unsigned threads =
        state.range(1) ? static_cast<unsigned>(state.range(1)) : usable_cpus();
    for (auto _ : state) {
        pair_stats(x.data(), k, nullptr, k, N, N - 2.0, out, threads, kernel);
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["pair_elements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * k * (k + 1) / 2 * N, benchmark::Counter::kIsRate);
}
void BM_pairstats_threads(benchmark::State& state)
{
    pairstats_threads(state, PairKernel::Best);
}
BENCHMARK(BM_pairstats_threads)
    ->ArgsProduct({{2000, 4000}, {1, 2, 4, 8, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// The same as an AVX2 machine runs it.
void BM_pairstats_threads_avx2(benchmark::State& state)
{
    pairstats_threads(state, PairKernel::Avx2);
}
BENCHMARK(BM_pairstats_threads_avx2)
    ->ArgsProduct({{2000}, {1, 2, 4, 8, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// X(i, j) = sin(0.001 i (j + 1)), i < n, j < K: the data of report.py's numpy
// peer, column-major as the host holds it.
standin::ArrayPtr grid_data(size_t n, size_t k, size_t first_column = 0)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, n, k, false));
    double* p = mxGetPr(a.get());
    for (size_t j = 0; j < k; ++j)
        for (size_t i = 0; i < n; ++i)
            p[i + j * n] = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(first_column + j + 1));
    return a;
}

// [R, ...] = pairstats(X, n - 2) with range(2) outputs on every hardware
// thread, X n-by-K (range(0), range(1)); range(3) 1: pairstats(X1, X2, df) of
// the two halves of X instead, the K/2 by K/2 block of X's pairs.
void BM_grid(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0)), k = static_cast<size_t>(state.range(1));
    const int outputs = static_cast<int>(state.range(2));
    const bool halves = state.range(3) != 0;
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    standin::ArrayPtr x = grid_data(n, halves ? k / 2 : k), y;
    if (halves) y = grid_data(n, k / 2, k / 2);
    standin::ArrayPtr df(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(df.get())[0] = static_cast<double>(n) - 2.0;
    std::vector<const mxArray*> in = {x.get()};
    if (halves) in.push_back(y.get());
    in.push_back(df.get());
    standin::CallOptions fast;
    fast.strict = false;
    for (auto _ : state) {
        standin::CallOutcome o = loader.call("pairstats", outputs, in, fast);
        if (o.outputs.size() != static_cast<size_t>(outputs)) return state.SkipWithError("pairstats failed");
        benchmark::DoNotOptimize(mxGetPr(o.outputs[0].get())[0]);
    }
    const double pairs = halves ? 0.25 * k * k : 0.5 * k * (k + 1.0);
    state.counters["pair_elements_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pairs * n, benchmark::Counter::kIsRate);
}
// The routine itself on the grid, as the plug-in runs it for R = pairstats(X,
// df): R created by the host at each call (zeroed, fresh pages past glibc's
// threshold), the plug-in's thread count, and the kernel given: the best on
// this CPU, or AVX2 as an AVX2 machine runs it (on a CPU with AVX-512 too;
// the same bits either way).
void BM_routine_grid(benchmark::State& state, PairKernel kernel)
{
    if (!pair_kernel_available(kernel)) return state.SkipWithError("kernel not on this CPU");
    const size_t n = static_cast<size_t>(state.range(0)), k = static_cast<size_t>(state.range(1));
    standin::ArrayPtr x = grid_data(n, k);
    const unsigned threads = pair_stats_threads(k, k, n, true);
    for (auto _ : state) {
        standin::ArrayPtr r(standin::create_numeric(mxDOUBLE_CLASS, k, k, false));
        PairStatsOutputs out;
        out.r = mxGetPr(r.get());
        pair_stats(mxGetPr(x.get()), k, nullptr, k, n, static_cast<double>(n) - 2.0, out, threads, kernel);
        benchmark::DoNotOptimize(out.r[0]);
    }
    state.counters["pair_elements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.5 * k * (k + 1.0) * n, benchmark::Counter::kIsRate);
}
#define ROUTINE_GRID(kernel, which)                                                                      \
    BENCHMARK_CAPTURE(BM_routine_grid, kernel, which)                                                    \
        ->ArgsProduct({{1000}, {2000, 4000}})                                                            \
        ->ArgsProduct({{2000}, {4000, 8000}})                                                            \
        ->Args({4000, 2000})                                                                             \
        ->ArgsProduct({{100, 1000}, {500}})                                                              \
        ->UseRealTime()                                                                                  \
        ->Unit(benchmark::kMillisecond);                                                                 \
    BENCHMARK_CAPTURE(BM_routine_grid, kernel, which)                                                    \
        ->ArgsProduct({{100, 1000}, {16000}})                                                            \
        ->Iterations(1)                                                                                  \
        ->Repetitions(1)                                                                                 \
        ->UseRealTime()                                                                                  \
        ->Unit(benchmark::kMillisecond)
ROUTINE_GRID(best, PairKernel::Best);
ROUTINE_GRID(avx2, PairKernel::Avx2);

// The largest sizes once per round: each output of K = 16000 is 2 GB.
BENCHMARK(BM_grid)
    ->ArgsProduct({{1000}, {2000, 4000}, {1, 4}, {0}})
    ->ArgsProduct({{2000}, {4000, 8000}, {1, 4}, {0}})
    ->ArgsProduct({{4000}, {2000}, {1, 4}, {0}})
    ->ArgsProduct({{100, 1000}, {500}, {1, 4}, {0}})
    ->Args({1000, 4000, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid)
    ->ArgsProduct({{100, 1000}, {16000}, {1}, {0}})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

#if defined(NUMTBX_PAIR_KERNELS_X86)
BENCHMARK(BM_peak_sse2);
BENCHMARK(BM_peak_avx2);
BENCHMARK(BM_peak_avx512);
#endif
