// [R, Z, T, P] = pairstats(X, df) or pairstats(X, Y, df), options 'Type',
// 'Threads', k: r, z and t of every pair of columns, entry (i, j) with the
// bits of pairstat(X(:, i), X(:, j), df) (Y(:, j) in the second form), and
// the two-sided p-value P(i, j) with the bits of 2 * tprob(abs(T(i, j)), df);
// 'Spearman' the same of the columns' mid-ranks, 'Kendall' tau-b with its
// normal score and p-value.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <cctype>
#include <cmath>
#include <new>
#include <stdexcept>
#include <system_error>

#include "mexgate.h"
#include "pair_stats.h"
#include "rank_pairs.h"
#include "run_on_threads.h"
#include "student_t_tail.h"

enum { OUT_R = 0, OUT_Z, OUT_T, OUT_P, OUT_COUNT };

namespace {

enum class CorrelationType { Pearson, Spearman, Kendall };

struct Arguments {
    const mxArray* x = nullptr;
    const mxArray* y = nullptr;  // null in the one-matrix form
    double df = 0.0;
    unsigned threads = 0;        // 0: as many as the work is worth
    CorrelationType type = CorrelationType::Pearson;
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
        const bool named = mxGetString(prhs[k], name, sizeof name) == 0;
        const mxArray* v = prhs[k + 1];
        if (named && is_option("Type", name)) {
            char type[16];
            const bool text = mxIsChar(v) && mxGetString(v, type, sizeof type) == 0;
            gate::check(text && (is_option("Pearson", type) || is_option("Spearman", type) || is_option("Kendall", type)),
                        "numtbx:pairstats:BadType", "The 'Type' value is not 'Pearson', 'Spearman' or 'Kendall'.");
            args.type = is_option("Pearson", type)    ? CorrelationType::Pearson
                        : is_option("Spearman", type) ? CorrelationType::Spearman
                                                      : CorrelationType::Kendall;
            continue;
        }
        gate::check(named && is_option("Threads", name), "numtbx:pairstats:UnknownOption",
                    "Unknown option name: the options are 'Type' and 'Threads'.");
        const double t = gate::is_real_full_double(v) && mxGetNumberOfElements(v) == 1 ? gate::scalar(v) : 0.0;
        gate::check(t >= 1.0 && std::isfinite(t) && t == std::floor(t), "numtbx:pairstats:BadThreads",
                    "The 'Threads' value is not a positive whole number.");
        // No more threads than this can ever have work (pair_stats takes
        // fewer still); the cap keeps the conversion defined.
        args.threads = t < 65536.0 ? static_cast<unsigned>(t) : 65536u;
    }
    gate::check(args.type != CorrelationType::Kendall || mxGetM(args.x) < 4294967295.0, "numtbx:pairstats:TooManyRows",
                "Kendall's tau takes fewer than 2^32 - 1 rows.");
    return args;
}

// P = 2 * tprob(|T|, df) entry by entry, the entries in equal runs over the
// threads (student_t_tail takes from a few tens to a few hundred ns each).
void two_sided_p(const double* t, double* out, size_t count, double df, unsigned threads)
{
    if (threads > count / 1024 + 1) threads = static_cast<unsigned>(count / 1024 + 1);
    run_on_threads(threads, [&](unsigned worker) {
        const size_t begin = count * worker / threads, end = count * (worker + 1) / threads;
        for (size_t k = begin; k < end; ++k) out[k] = 2.0 * student_t_tail(std::fabs(t[k]), df);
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
        plhs[k] = mxCreateDoubleMatrix(p, q, mxREAL);
        *slots[k] = mxGetPr(plhs[k]);
    }

    double* const p_values = p_slot;
    const double* y = args.y ? mxGetPr(args.y) : nullptr;
    const bool kendall = args.type == CorrelationType::Kendall;
    const unsigned threads = args.threads ? args.threads
                             : kendall    ? kendall_pairs_threads(p, q, n, y == nullptr)
                                          : pair_stats_threads(p, q, n, y == nullptr);
    // The error exit is taken here, on the calling thread, once every worker
    // has ended and the working memory is freed.
    bool no_memory = false, no_thread = false;
    try {
        if (kendall) {
            KendallOutputs k;
            k.r = out.r;
            k.z = out.z;
            k.t = out.t;
            k.p = p_values;
            kendall_pairs(mxGetPr(args.x), p, y, q, n, KendallTail::Both, k, threads);
        } else {
            if (args.type == CorrelationType::Spearman)
                spearman_pairs(mxGetPr(args.x), p, y, q, n, args.df, out, threads);
            else
                pair_stats(mxGetPr(args.x), p, y, q, n, args.df, out, threads);
            if (p_values) two_sided_p(out.t, p_values, p * q, args.df, threads);
        }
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
