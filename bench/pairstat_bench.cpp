// pairstat on long series, through the loader as the host calls it, beside
// the bound that its written order allows: a bare loop in two passes, the two
// means' sums in the first (two independent chains of additions) and the
// three deviation sums in the second, each sum in index order.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"

namespace {

standin::ArrayPtr series(size_t n, double phase)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, 1, n, false));
    double* p = mxGetPr(a.get());
    for (size_t i = 0; i < n; ++i) p[i] = std::sin(0.001 * static_cast<double>(i) + phase);
    return a;
}

void BM_pairstat(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    const standin::ArrayPtr x = series(n, 0), y = series(n, 1);
    standin::ArrayPtr df(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(df.get())[0] = static_cast<double>(n - 2);
    standin::CallOptions fast;
    fast.strict = false;
    for (auto _ : state) {
        standin::CallOutcome o = loader.call("pairstat", 1, {x.get(), y.get(), df.get()}, fast);
        benchmark::DoNotOptimize(mxGetPr(o.outputs[0].get())[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_pairstat)->Arg(1000)->Arg(1000000)->Arg(10000000);

void BM_bound(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const standin::ArrayPtr x = series(n, 0), y = series(n, 1);
    const double* px = mxGetPr(x.get());
    const double* py = mxGetPr(y.get());
    const double count = static_cast<double>(n);
    for (auto _ : state) {
        double sx = 0.0, sy = 0.0;
        for (size_t i = 0; i < n; ++i) {
            sx = sx + px[i];
            sy = sy + py[i];
        }
        const double mx = sx / count, my = sy / count;
        double sxx = 0.0, syy = 0.0, sxy = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double dx = px[i] - mx, dy = py[i] - my;
            sxx = sxx + dx * dx;
            syy = syy + dy * dy;
            sxy = sxy + dx * dy;
        }
        benchmark::DoNotOptimize(sxy / std::sqrt(sxx * syy));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_bound)->Arg(1000)->Arg(1000000)->Arg(10000000);

}  // namespace
