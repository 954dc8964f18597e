// One call through the loader, as the host makes it, for plug-ins whose work
// is next to nothing: what is measured is the host's cost of a call. The null
// plug-in (bench/fixtures/benchnull.cpp) is the peer.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "mexloader.h"

namespace {

standin::ArrayPtr scalar(double v)
{
    standin::ArrayPtr a(standin::create_numeric(mxDOUBLE_CLASS, 1, 1, false));
    mxGetPr(a.get())[0] = v;
    return a;
}

// The name is the caller's string, made once, as a host keeps it with the
// call it parsed.
void scalar_calls(benchmark::State& state, const std::string& name, std::vector<double> args, bool strict)
{
    standin::Loader loader({NUMTBX_TOOLBOX_DIR, NUMTBX_BENCH_PLUGINS});
    std::vector<standin::ArrayPtr> held;
    std::vector<const mxArray*> inputs;
    for (double v : args) {
        held.push_back(scalar(v));
        inputs.push_back(held.back().get());
    }
    standin::CallOptions options;
    options.strict = strict;
    if (!loader.call(name, 1, inputs, options).ok) state.SkipWithError("the call fails");
    for (auto _ : state) {
        standin::CallOutcome o = loader.call(name, 1, inputs, options);
        benchmark::DoNotOptimize(o.ok);
    }
}

BENCHMARK_CAPTURE(scalar_calls, benchnull, std::string("benchnull"), {}, false);
BENCHMARK_CAPTURE(scalar_calls, lanczoslog, std::string("lanczoslog"), {4.5}, false);
BENCHMARK_CAPTURE(scalar_calls, tailt, std::string("tailt"), {2.0, 10.0}, false);
// Private to @lowdiscset: found below the toolbox folder's class folders.
BENCHMARK_CAPTURE(scalar_calls, bitrevOrder5, std::string("bitrevOrder"), {5.0}, false);
// With the host's check that no input changed (a copy and a comparison).
BENCHMARK_CAPTURE(scalar_calls, lanczoslog_strict, std::string("lanczoslog"), {4.5}, true);

}  // namespace
