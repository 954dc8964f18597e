// bitrevOrder through the loader as the host calls it: the computed row for
// a power of two (every candidate taken) and for one above it (nearly half
// the candidates passed over), and the row cut from a stored permutation;
// beside them the peer, a plug-in that creates a fresh row of the same length
// and fills it (bench/fixtures/benchfill.cpp).
#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "fixtures/fill_row.h"
#include "mexloader.h"

namespace {

standin::ArrayPtr scalar(double v)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(a.get())[0] = v;
    return a;
}

void row_calls(benchmark::State& state, const char* name)
{
    const double b = static_cast<double>(state.range(0));
    standin::Loader loader({NUMTBX_TOOLBOX_DIR, NUMTBX_BENCH_PLUGINS});
    const standin::ArrayPtr base = scalar(b);
    standin::CallOptions fast;
    fast.strict = false;
    if (!loader.call(name, 1, {base.get()}, fast).ok) state.SkipWithError("the call fails");
    for (auto _ : state) {
        standin::CallOutcome o = loader.call(name, 1, {base.get()}, fast);
        benchmark::DoNotOptimize(o.ok);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

void BM_bitrevOrder_computed(benchmark::State& state)
{
    row_calls(state, "bitrevOrder");
}
BENCHMARK(BM_bitrevOrder_computed)->Arg(1 << 10)->Arg((1 << 10) + 1)->Arg(1 << 20)->Arg((1 << 20) + 1);

void BM_fill(benchmark::State& state)
{
    row_calls(state, "benchfill");
}
BENCHMARK(BM_fill)->Arg(1 << 10)->Arg((1 << 10) + 1)->Arg(1 << 20)->Arg((1 << 20) + 1);

// The same row without the host: calloc and the fill of benchfill, freed at
// once, so that what creating a row through libmx and the loader adds shows.
void BM_calloc_fill(benchmark::State& state)
{
    const uint64_t n = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        double* out = static_cast<double*>(std::calloc(n, sizeof(double)));
        fill_counting(out, n);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        std::free(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_calloc_fill)->Arg(1 << 20)->Arg((1 << 20) + 1);

void BM_bitrevOrder_cut(benchmark::State& state)
{
    const int64_t b = state.range(0);
    int k = 0;
    while ((int64_t{1} << k) < b) ++k;
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    standin::CallOptions fast;
    fast.strict = false;
    // Cell k of the table holds 2^k values in descending order: any values do.
    standin::ArrayPtr table(standin::create_cell(1, static_cast<size_t>(k)));
    for (int i = 1; i <= k; ++i) {
        const size_t n = size_t{1} << i;
        mxArray* stored = standin::create_numeric(mxDOUBLE_CLASS, 1, n, false);
        for (size_t j = 0; j < n; ++j) mxGetPr(stored)[j] = static_cast<double>(n - 1 - j);
        mxSetCell_730(table.get(), static_cast<size_t>(i - 1), stored);
    }
    const standin::ArrayPtr base = scalar(static_cast<double>(b));
    for (auto _ : state) {
        standin::CallOutcome o = loader.call("bitrevOrder", 1, {base.get(), table.get()}, fast);
        benchmark::DoNotOptimize(o.ok);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * b));
}
BENCHMARK(BM_bitrevOrder_cut)->Arg((1 << 10) + 1)->Arg((1 << 20) + 1);

}  // namespace
