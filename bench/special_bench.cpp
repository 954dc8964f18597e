// ibeta and tprob over 10^6 elements in one call, through the loader as the
// host calls them. The arguments are Weyl sequences (fractional parts of
// i times an irrational), which bench/report.py forms with the same
// operations for scipy's betainc and stdtr:
//   x = frac(i phi), a = 10^(4 frac(i sqrt 2) - 1), b = 10^(4 frac(i sqrt 3) - 1);
//   near the mean: a = 10^(3 frac(i sqrt 2) + 3), b = 10^(3 frac(i sqrt 3) + 3),
//   x = a/(a + b) + 10 (frac(i phi) - 1/2) sqrt(a b / ((a + b)^2 (a + b + 1)));
//   t = 20 (frac(i sqrt 5) - 1/2), df = 10^(5 frac(i sqrt 7) - 1);
// the tails at large |t|: |t| = 10^(1 + 5 frac(i sqrt 11)), negative where
// frac(i sqrt 13) < 1/2, the same df.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"

namespace {

constexpr size_t N = 1000000;

standin::ArrayPtr column(const std::vector<double>& v)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, v.size(), 1, false));
    double* p = mxGetPr(a.get());
    for (size_t i = 0; i < v.size(); ++i) p[i] = v[i];
    return a;
}

std::vector<double> weyl(double step, double scale, double offset)
{
    std::vector<double> v(N);
    for (size_t i = 0; i < N; ++i) v[i] = offset + scale * std::fmod(static_cast<double>(i) * step, 1.0);
    return v;
}

void run(benchmark::State& state, const char* name, const std::vector<const mxArray*>& in)
{
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    standin::CallOptions fast;
    fast.strict = false;
    for (auto _ : state) {
        standin::CallOutcome o = loader.call(name, 1, in, fast);
        benchmark::DoNotOptimize(mxGetPr(o.outputs[0].get())[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * N));
}

std::vector<double> exp10(std::vector<double> v)
{
    for (double& e : v) e = std::pow(10.0, e);
    return v;
}

void BM_ibeta(benchmark::State& state)
{
    const standin::ArrayPtr x = column(weyl(0.6180339887498949, 1.0, 0.0));
    const standin::ArrayPtr a = column(exp10(weyl(1.4142135623730951, 4.0, -1.0)));
    const standin::ArrayPtr b = column(exp10(weyl(1.7320508075688772, 4.0, -1.0)));
    run(state, "ibeta", {x.get(), a.get(), b.get()});
}
BENCHMARK(BM_ibeta)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ibeta_mean(benchmark::State& state)
{
    const std::vector<double> a = exp10(weyl(1.4142135623730951, 3.0, 3.0));
    const std::vector<double> b = exp10(weyl(1.7320508075688772, 3.0, 3.0));
    std::vector<double> x = weyl(0.6180339887498949, 10.0, -5.0);
    for (size_t i = 0; i < N; ++i) {
        const double s = a[i] + b[i];
        x[i] = a[i] / s + x[i] * std::sqrt(a[i] * b[i] / (s * s * (s + 1.0)));
    }
    const standin::ArrayPtr xa = column(x), aa = column(a), ba = column(b);
    run(state, "ibeta", {xa.get(), aa.get(), ba.get()});
}
BENCHMARK(BM_ibeta_mean)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_tprob(benchmark::State& state)
{
    const standin::ArrayPtr t = column(weyl(2.23606797749979, 20.0, -10.0));
    const standin::ArrayPtr d = column(exp10(weyl(2.6457513110645907, 5.0, -1.0)));
    run(state, "tprob", {t.get(), d.get()});
}
BENCHMARK(BM_tprob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_tprob_large_t(benchmark::State& state)
{
    std::vector<double> t = weyl(3.3166247903554, 5.0, 1.0);
    const std::vector<double> sign = weyl(3.605551275463989, 1.0, 0.0);
    for (size_t i = 0; i < N; ++i) t[i] = (sign[i] < 0.5 ? -1.0 : 1.0) * std::pow(10.0, t[i]);
    const standin::ArrayPtr at = column(t), d = column(exp10(weyl(2.6457513110645907, 5.0, -1.0)));
    run(state, "tprob", {at.get(), d.get()});
}
BENCHMARK(BM_tprob_large_t)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
