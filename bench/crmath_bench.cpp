// Our correctly rounded log, exp, log1p and expm1 against the C library's,
// on the same random inputs: the whole range of each, and the narrow ranges
// the plug-ins mostly see. Each row pair is one function on one input set; the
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
        case 3: x = -1.0 + 2.0 * u; break;         // exp, log1p, expm1: [-1, 1)
        case 4: x = -40.0 + 750.0 * u; break;      // expm1: [-40, 710)
        default:                                   // log1p, expm1: +-[2^-30, 2^-1)
            x = (g() & 1 ? 1.0 : -1.0) * std::ldexp(1.0 + u, -1 - static_cast<int>(g() % 30));
            break;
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
double libc_log1p(double x) { return std::log1p(x); }
double libc_expm1(double x) { return std::expm1(x); }
double our_log1p(double x) { return crmath::log1p(x); }
double our_expm1(double x) { return crmath::expm1(x); }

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
BENCHMARK_CAPTURE(run, log1p_crmath_minus1_to_1, our_log1p, 3);
BENCHMARK_CAPTURE(run, log1p_libc_minus1_to_1, libc_log1p, 3);
BENCHMARK_CAPTURE(run, log1p_crmath_small, our_log1p, 5);
BENCHMARK_CAPTURE(run, log1p_libc_small, libc_log1p, 5);
BENCHMARK_CAPTURE(run, expm1_crmath_minus1_to_1, our_expm1, 3);
BENCHMARK_CAPTURE(run, expm1_libc_minus1_to_1, libc_expm1, 3);
BENCHMARK_CAPTURE(run, expm1_crmath_minus40_to_710, our_expm1, 4);
BENCHMARK_CAPTURE(run, expm1_libc_minus40_to_710, libc_expm1, 4);
BENCHMARK_CAPTURE(run, expm1_crmath_small, our_expm1, 5);
BENCHMARK_CAPTURE(run, expm1_libc_small, libc_expm1, 5);
