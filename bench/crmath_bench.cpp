// Our correctly rounded log and exp against the C library's, on the same
// random inputs: the whole range of each, and the narrow ranges the
// plug-ins mostly see. Each row pair is one function on one input set; the
// time per call is the row's time divided by its batch of 4096.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "crmath.h"

namespace {

constexpr size_t BATCH = 4096;

std::vector<double> inputs(int which)
{
    std::mt19937_64 g(42);
    std::vector<double> v(BATCH);
    for (double& x : v) {
        const double u = static_cast<double>(g() >> 11) * 0x1p-53;
        switch (which) {
        case 0: {  // every positive finite double
            uint64_t b = g() & 0x7FEFFFFFFFFFFFFFu;
            std::memcpy(&x, &b, sizeof x);
            break;
        }
        case 1: x = 0.5 + 1.5 * u; break;          // [0.5, 2)
        case 2: x = -745.0 + 1454.0 * u; break;    // exp: every finite result
        default: x = -1.0 + 2.0 * u; break;        // exp: [-1, 1)
        }
    }
    return v;
}

using Fn = double (*)(double);

// Both sides through a pointer, so neither is inlined or folded.
double libc_log(double x) { return std::log(x); }
double libc_exp(double x) { return std::exp(x); }
double our_log(double x) { return crmath::log(x); }
double our_exp(double x) { return crmath::exp(x); }

void run(benchmark::State& state, Fn f, int which)
{
    const std::vector<double> v = inputs(which);
    Fn volatile g = f;
    const Fn h = g;
    for (auto _ : state) {
        double s = 0.0;
        for (double x : v) s += h(x);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BATCH);
}

}  // namespace

BENCHMARK_CAPTURE(run, log_crmath_whole_range, our_log, 0);
BENCHMARK_CAPTURE(run, log_libc_whole_range, libc_log, 0);
BENCHMARK_CAPTURE(run, log_crmath_0_5_to_2, our_log, 1);
BENCHMARK_CAPTURE(run, log_libc_0_5_to_2, libc_log, 1);
BENCHMARK_CAPTURE(run, exp_crmath_whole_range, our_exp, 2);
BENCHMARK_CAPTURE(run, exp_libc_whole_range, libc_exp, 2);
BENCHMARK_CAPTURE(run, exp_crmath_minus1_to_1, our_exp, 3);
BENCHMARK_CAPTURE(run, exp_libc_minus1_to_1, libc_exp, 3);
