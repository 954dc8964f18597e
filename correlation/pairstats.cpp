// [R, Z, T, P] = pairstats(X, df) or pairstats(X, Y, df), options 'Threads', k:
// r, z and t of every pair of columns, entry (i, j) with the bits of
// pairstat(X(:, i), X(:, j), df) (Y(:, j) in the second form), and the
// two-sided p-value P(i, j) with the bits of 2 * tprob(abs(T(i, j)), df).
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "mexgate.h"
#include "pair_stats.h"
#include "run_on_threads.h"
#include "student_t_tail.h"

enum { OUT_R = 0, OUT_Z, OUT_T, OUT_P, OUT_COUNT };

namespace {

struct Arguments {
    const mxArray* x = nullptr;
    const mxArray* y = nullptr;  // null in the one-matrix form
    double df = 0.0;
    unsigned threads = 0;        // 0: as many as the work is worth
};

bool is_option(const char* name, const char* given)
{
    for (; *name; ++name, ++given)
        if (std::tolower(static_cast<unsigned char>(*given)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
    return *given == '\0';
}

void check_matrix(const mxArray* a, const char* not_double, const char* empty)
{
    gate::check(gate::is_real_full_double(a), "numtbx:pairstats:NotRealDouble", not_double);
    gate::check(!mxIsEmpty(a), "numtbx:pairstats:EmptyInput", empty);
}

// The positional arguments run up to the first char array; name-value pairs
// follow.
Arguments read_arguments(int nlhs, int nrhs, const mxArray* prhs[])
{
    int positional = 0;
    while (positional < nrhs && !mxIsChar(prhs[positional])) ++positional;
    gate::check((positional == 2 || positional == 3) && (nrhs - positional) % 2 == 0, "numtbx:pairstats:NumInputs",
                "pairstats takes X and df, or X, Y and df, then option names each with a value.");
    gate::check(nlhs <= OUT_COUNT, "numtbx:pairstats:NumOutputs", "pairstats gives at most four outputs, R, Z, T and P.");

    Arguments args;
    args.x = prhs[0];
    check_matrix(args.x, "X is not a real full double array.", "X is empty.");
    if (positional == 3) {
        args.y = prhs[1];
        check_matrix(args.y, "Y is not a real full double array.", "Y is empty.");
        gate::check(mxGetM(args.x) == mxGetM(args.y), "numtbx:pairstats:RowMismatch",
                    "X and Y have different numbers of rows.");
    }
    const mxArray* df = prhs[positional - 1];
    check_matrix(df, "df is not a real full double array.", "df is empty.");
    args.df = gate::scalar(df);

    for (int k = positional; k < nrhs; k += 2) {
        char name[16];
        gate::check(mxGetString(prhs[k], name, sizeof name) == 0 && is_option("Threads", name),
                    "numtbx:pairstats:UnknownOption", "Unknown option name: the only option is 'Threads'.");
        const mxArray* v = prhs[k + 1];
        const double t = gate::is_real_full_double(v) && mxGetNumberOfElements(v) == 1 ? gate::scalar(v) : 0.0;
        gate::check(t >= 1.0 && std::isfinite(t) && t == std::floor(t), "numtbx:pairstats:BadThreads",
                    "The 'Threads' value is not a positive whole number.");
        // No more threads than this can ever have work (pair_stats takes
        // fewer still); the cap keeps the conversion defined.
        args.threads = t < 65536.0 ? static_cast<unsigned>(t) : 65536u;
    }
    return args;
}

// P = 2 * tprob(|T|, df) entry by entry, the threads taking runs of RUN
// entries by turns (student_t_tail takes from a few tens to a few hundred ns
// each, so that a thread slowed by other work on the machine holds up the
// end by one run at most).
void two_sided_p(const double* t, double* out, size_t count, double df, unsigned threads)
{
    constexpr size_t RUN = 1024;
    const size_t runs = (count + RUN - 1) / RUN;
    if (threads > runs) threads = static_cast<unsigned>(runs);
    std::atomic<size_t> next(0);
    run_on_threads(threads, [&](unsigned) {
        for (size_t r; (r = next++) < runs;) {
            const size_t end = std::min(count, (r + 1) * RUN);
            for (size_t k = r * RUN; k < end; ++k) out[k] = 2.0 * student_t_tail(std::fabs(t[k]), df);
        }
    });
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const Arguments args = read_arguments(nlhs, nrhs, prhs);
    const size_t n = mxGetM(args.x), p = mxGetN(args.x);
    const size_t q = args.y ? mxGetN(args.y) : p;

    PairStatsOutputs out;
    double* p_slot = nullptr;
    double** slots[OUT_COUNT] = {&out.r, &out.z, &out.t, &p_slot};
    for (int k = 0; k < (nlhs > 1 ? nlhs : 1); ++k) {
        plhs[k] = gate::new_output_matrix(p, q);
        *slots[k] = mxGetPr(plhs[k]);
    }

    double* const p_values = p_slot;
    const double* y = args.y ? mxGetPr(args.y) : nullptr;
    const unsigned threads = args.threads ? args.threads : pair_stats_threads(p, q, n, y == nullptr);
    // The error exit is taken here, on the calling thread, once every worker
    // has ended and the working memory is freed.
    bool no_memory = false, no_thread = false;
    try {
        pair_stats(mxGetPr(args.x), p, y, q, n, args.df, out, threads);
        // P's tails cost tens to hundreds of times a cross sum's element:
        // by default every hardware thread that has 1024 entries.
        if (p_values)
            two_sided_p(out.t, p_values, p * q, args.df,
                        args.threads ? args.threads : std::max(1u, std::thread::hardware_concurrency()));
    } catch (const std::bad_alloc&) {
        no_memory = true;
    } catch (const std::length_error&) {
        no_memory = true;
    } catch (const std::system_error&) {
        no_thread = true;
    }
    gate::check(!no_memory, "numtbx:pairstats:OutOfMemory", "Out of memory for the working arrays of pairstats.");
    gate::check(!no_thread, "numtbx:pairstats:NoThread", "pairstats could not start a worker thread.");
}

NUMTBX_FP_STRICT_END
