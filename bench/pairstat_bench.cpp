// pairstat on long series, through the loader as the host calls it, beside
// the bare cost of reading the two series once (the floor of any method).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"

namespace {

mxhost::ArrayPtr series(size_t n, double phase)
{
    mxhost::ArrayPtr a(mxhost::create_numeric(mxDOUBLE_CLASS, 1, n, false));
    double* p = mxGetPr(a.get());
    for (size_t i = 0; i < n; ++i) p[i] = std::sin(0.001 * static_cast<double>(i) + phase);
    return a;
}

void BM_pairstat(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    mxhost::Loader loader({NUMTBX_TOOLBOX_DIR});
    const mxhost::ArrayPtr x = series(n, 0), y = series(n, 1);
    mxhost::ArrayPtr df(mxhost::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(df.get())[0] = static_cast<double>(n - 2);
    mxhost::CallOptions fast;
    fast.strict = false;
    for (auto _ : state) {
        mxhost::CallOutcome o = loader.call("pairstat", 1, {x.get(), y.get(), df.get()}, fast);
        benchmark::DoNotOptimize(mxGetPr(o.outputs[0].get())[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_pairstat)->Arg(1000)->Arg(1000000);

void BM_read_both_series(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const mxhost::ArrayPtr x = series(n, 0), y = series(n, 1);
    const double* px = mxGetPr(x.get());
    const double* py = mxGetPr(y.get());
    for (auto _ : state) {
        double s = 0.0;
        for (size_t i = 0; i < n; ++i) s = s + px[i] * py[i];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_read_both_series)->Arg(1000)->Arg(1000000);

}  // namespace
