// pairstats through the loader on K = 2000 series of n = 1000 with 5% NaN
// ('Rows', 'pairwise'), and on the same series without NaN ('pairwise' and
// the default 'all'), R only, all threads (and 'pairwise' on one). The data are those of
// bench/report.py's pandas and R peers: x(i, j) = sin(0.001 i (j + 1)),
// NaN where the hash of (i, j) below is 0 mod 20.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"

namespace {

constexpr size_t K = 2000, N = 1000;

bool missing(size_t i, size_t j)
{
    const uint64_t h = (static_cast<uint64_t>(i) * 2654435761u + static_cast<uint64_t>(j) * 40503u) % 4294967296u;
    return (h >> 7) % 20 == 0;
}

standin::ArrayPtr series(bool gaps)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, N, K, false));
    double* x = mxGetPr(a.get());
    for (size_t j = 0; j < K; ++j)
        for (size_t i = 0; i < N; ++i)
            x[i + j * N] = gaps && missing(i, j) ? NAN : std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1));
    return a;
}

standin::ArrayPtr text(const std::string& s)
{
    standin::ArrayPtr a(standin::create_numeric(mxCHAR_CLASS, 1, s.size(), false));
    auto* units = static_cast<uint16_t*>(mxGetData(a.get()));
    for (size_t i = 0; i < s.size(); ++i) units[i] = static_cast<unsigned char>(s[i]);
    return a;
}

void run(benchmark::State& state, bool gaps, const char* rows, double threads = 0)
{
    standin::Loader loader({NUMTBX_TOOLBOX_DIR});
    const standin::ArrayPtr x = series(gaps), none(standin::create_numeric(mxDOUBLE_CLASS, 0, 0, false));
    const standin::ArrayPtr name = text("Rows"), value = text(rows), tname = text("Threads");
    standin::ArrayPtr k(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(k.get())[0] = threads;
    std::vector<const mxArray*> in = {x.get(), none.get(), name.get(), value.get()};
    if (threads > 0) in.insert(in.end(), {tname.get(), k.get()});
    standin::CallOptions fast;
    fast.strict = false;
    for (auto _ : state) {
        standin::CallOutcome o = loader.call("pairstats", 1, in, fast);
        benchmark::DoNotOptimize(mxGetPr(o.outputs[0].get())[1]);
    }
}

void BM_rows_pairwise_gaps(benchmark::State& state) { run(state, true, "pairwise"); }
void BM_rows_pairwise_gaps_one_thread(benchmark::State& state) { run(state, true, "pairwise", 1); }
void BM_rows_pairwise_full(benchmark::State& state) { run(state, false, "pairwise"); }
void BM_rows_all_full(benchmark::State& state) { run(state, false, "all"); }
BENCHMARK(BM_rows_pairwise_gaps)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rows_pairwise_gaps_one_thread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rows_pairwise_full)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rows_all_full)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
