// [R, Z, T, P, N] = pairstats(X), pairstats(X, df), pairstats(X, Y),
// pairstats(X, Y, df), options 'Type', 'Rows', 'Tail', 'Threads': r, z and t
// of every pair of columns, entry (i, j) with the bits of pairstat on the
// rows the pair uses (all of them by default) with df (n - 2 of those rows
// when df is left out or []), P the p-value of each T for the tail asked
// for, N the rows each pair used. 'Spearman' the same of the mid-ranks of
// those rows, 'Kendall' tau-b, its normal score and p-value.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "mexgate.h"
#include "pair_stats.h"
#include "pair_stats_pairwise.h"
#include "rank_pairs.h"
#include "run_on_threads.h"
#include "student_t_tail.h"

enum { OUT_R = 0, OUT_Z, OUT_T, OUT_P, OUT_N, OUT_COUNT };

namespace {

// In the order of their option values (choice_value).
enum class Rows { All, Complete, Pairwise };
enum class Tail { Both, Right, Left };
enum class Type { Pearson, Spearman, Kendall };

// The name-value options, each with its default; read_options fills them
// in one pass over the pairs.
struct Options {
    unsigned threads = 0;  // 0: as many as the work is worth
    Rows rows = Rows::All;
    Tail tail = Tail::Both;
    Type type = Type::Pearson;
};

struct Arguments {
    const mxArray* x = nullptr;
    const mxArray* y = nullptr;  // null in the one-matrix form
    PairDf df;
    Options options;
};

// The pairwise kernel's work per pair and row against pair_stats's cross
// sum, for the default thread count.
constexpr size_t PAIRWISE_WORK = 8;

bool is_option(const char* name, const char* given)
{
    for (; *name; ++name, ++given)
        if (std::tolower(static_cast<unsigned char>(*given)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
    return *given == '\0';
}

void check_matrix(const mxArray* a, const char* not_double, const char* not_matrix, const char* empty)
{
    gate::check(gate::is_real_full_double(a), "numtbx:pairstats:NotRealDouble", not_double);
    gate::check(gate::is_matrix(a), "numtbx:pairstats:NotMatrix", not_matrix);
    gate::check(!mxIsEmpty(a), "numtbx:pairstats:EmptyInput", empty);
}

// The text value of an option into `value`, "" when it is not text or
// too long to be a valid one.
void option_text(const mxArray* v, char (&value)[16])
{
    if (!mxIsChar(v) || mxGetString(v, value, sizeof value) != 0) value[0] = '\0';
}

unsigned threads_value(const mxArray* v)
{
    const double t = gate::is_real_full_double(v) && mxGetNumberOfElements(v) == 1 ? gate::scalar(v) : 0.0;
    gate::check(t >= 1.0 && std::isfinite(t) && t == std::floor(t), "numtbx:pairstats:BadThreads",
                "The 'Threads' value is not a positive whole number.");
    // No pass runs more threads than the CPUs it may use: beyond that they
    // only take turns.
    const unsigned hardware = usable_cpus();
    return t < hardware ? static_cast<unsigned>(t) : hardware;
}

// The place of an option's value among `names` (in any case); any other
// value ends the call with `id` and `text`.
int choice_value(const mxArray* v, const char* const (&names)[3], const char* id, const char* text)
{
    char value[16];
    option_text(v, value);
    for (int k = 0; k < 3; ++k)
        if (is_option(names[k], value)) return k;
    gate::fail(id, text);
}

Options read_options(int first, int nrhs, const mxArray* prhs[])
{
    Options options;
    for (int k = first; k < nrhs; k += 2) {
        char name[16];
        if (mxGetString(prhs[k], name, sizeof name) != 0) name[0] = '\0';
        const mxArray* v = prhs[k + 1];
        if (is_option("Threads", name))
            options.threads = threads_value(v);
        else if (is_option("Rows", name))
            options.rows = static_cast<Rows>(choice_value(v, {"all", "complete", "pairwise"}, "numtbx:pairstats:BadRows",
                                                          "The 'Rows' value is not 'all', 'complete' or 'pairwise'."));
        else if (is_option("Tail", name))
            options.tail = static_cast<Tail>(choice_value(v, {"both", "right", "left"}, "numtbx:pairstats:BadTail",
                                                          "The 'Tail' value is not 'both', 'right' or 'left'."));
        else if (is_option("Type", name))
            options.type = static_cast<Type>(choice_value(v, {"Pearson", "Spearman", "Kendall"}, "numtbx:pairstats:BadType",
                                                          "The 'Type' value is not 'Pearson', 'Spearman' or 'Kendall'."));
        else
            gate::fail("numtbx:pairstats:UnknownOption",
                       "Unknown option name: the options are 'Type', 'Rows', 'Tail' and 'Threads'.");
    }
    return options;
}

// df as given, or [] for the default.
PairDf read_df(const mxArray* df)
{
    gate::check(gate::is_real_full_double(df), "numtbx:pairstats:NotRealDouble", "df is not a real full double array.");
    PairDf d;
    d.df_default = mxIsEmpty(df);
    if (!d.df_default) d.df = gate::scalar(df);
    return d;
}

// The positional arguments run up to the first char array: X, then Y or df
// (a scalar or [] is df, anything else Y), then df; name-value pairs follow.
Arguments read_arguments(int nlhs, int nrhs, const mxArray* prhs[])
{
    int positional = 0;
    while (positional < nrhs && !mxIsChar(prhs[positional])) ++positional;
    gate::check(positional >= 1 && positional <= 3 && (nrhs - positional) % 2 == 0, "numtbx:pairstats:NumInputs",
                "pairstats takes X, then Y, df or both, then option names each with a value.");
    gate::check(nlhs <= OUT_COUNT, "numtbx:pairstats:NumOutputs",
                "pairstats gives at most five outputs, R, Z, T, P and N.");

    Arguments args;
    args.x = prhs[0];
    check_matrix(args.x, "X is not a real full double array.", "X has more than two dimensions.", "X is empty.");
    const bool has_y = positional == 3 || (positional == 2 && mxGetNumberOfElements(prhs[1]) > 1);
    if (has_y) {
        args.y = prhs[1];
        check_matrix(args.y, "Y is not a real full double array.", "Y has more than two dimensions.", "Y is empty.");
        gate::check(mxGetM(args.x) == mxGetM(args.y), "numtbx:pairstats:RowMismatch",
                    "X and Y have different numbers of rows.");
    }
    if (positional == 3 || (positional == 2 && !has_y))
        args.df = read_df(prhs[positional - 1]);
    else
        args.df.df_default = true;
    args.options = read_options(positional, nrhs, prhs);
    gate::check(args.options.type != Type::Kendall || mxGetM(args.x) < 4294967295.0, "numtbx:pairstats:TooManyRows",
                "Kendall's tau takes fewer than 2^32 - 1 rows.");
    return args;
}

// P of each T for the tail asked for, in runs of entries taken by the
// threads in turn (student_t_tail takes from a few tens to a few hundred ns
// each). The df of entry k is that of rows[k] rows, or of `all_rows`.
void p_values(const double* t, double* out, size_t count, Tail tail, const PairDf& df, const double* rows,
              double all_rows, unsigned threads)
{
    constexpr size_t RUN = 1024;
    const size_t runs = count / RUN + 1;
    std::atomic<size_t> next(0);
    run_on_threads(static_cast<unsigned>(std::min<size_t>(threads, runs)), [&](unsigned) {
        for (size_t run; (run = next++) < runs;) {
            const size_t end = std::min(count, (run + 1) * RUN);
            for (size_t k = run * RUN; k < end; ++k) {
                const double d = df.of(rows ? rows[k] : all_rows);
                switch (tail) {
                case Tail::Both: out[k] = 2.0 * student_t_tail(std::fabs(t[k]), d); break;
                case Tail::Right: out[k] = student_t_tail(t[k], d); break;
                case Tail::Left: out[k] = student_t_tail(-t[k], d); break;
                }
            }
        }
    });
}

void fill(double* a, size_t count, double v)
{
    if (a) std::fill(a, a + count, v);
}

// Spearman and Kendall: the rows as 'Rows' says (the pair's own under
// 'pairwise', inside rank_pairs), then the correlations, P and N.
void rank_correlations(const double* x, size_t p, const double* y, size_t q, size_t n, const PairDf& df,
                       const Options& opt, const PairStatsOutputs& out, double* p_out, double* rows_out,
                       unsigned threads)
{
    std::vector<double> kept_x, kept_y;
    size_t used = n;
    if (opt.rows == Rows::Complete) {
        used = complete_rows(x, p, y, y ? q : 0, n, kept_x, kept_y);
    }
    const bool pairwise = opt.rows == Rows::Pairwise;
    const bool too_few = opt.rows == Rows::Complete && used < MISSING_MIN_ROWS;
    const double count = static_cast<double>(used);
    if (too_few) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        fill(out.r, p * q, nan);
        fill(out.z, p * q, nan);
        fill(out.t, p * q, nan);
        fill(p_out, p * q, nan);
    } else if (opt.type == Type::Kendall) {
        KendallOutputs k;
        k.r = out.r;
        k.z = out.z;
        k.t = out.t;
        k.p = p_out;
        const KendallTail tail = opt.tail == Tail::Both    ? KendallTail::Both
                                 : opt.tail == Tail::Right ? KendallTail::Right
                                                           : KendallTail::Left;
        kendall_pairs(x, p, y, q, used, tail, k, pairwise, rows_out, threads);
    } else {
        // P needs each pair's rows for its df, N or not.
        std::vector<double> own_rows;
        double* rows = rows_out;
        if (pairwise && !rows && p_out && df.df_default) {
            own_rows.resize(p * q);
            rows = own_rows.data();
        }
        spearman_pairs(x, p, y, q, used, df, out, pairwise, rows, threads);
        if (p_out) p_values(out.t, p_out, p * q, opt.tail, df, pairwise ? rows : nullptr, count, threads);
    }
    if (!pairwise || too_few) fill(rows_out, p * q, count);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const Arguments args = read_arguments(nlhs, nrhs, prhs);
    const Options& opt = args.options;
    const size_t n = mxGetM(args.x), p = mxGetN(args.x);
    const size_t q = args.y ? mxGetN(args.y) : p;

    PairStatsOutputs out;
    double *p_slot = nullptr, *n_slot = nullptr;
    double** slots[OUT_COUNT] = {&out.r, &out.z, &out.t, &p_slot, &n_slot};
    for (int k = 0; k < (nlhs > 1 ? nlhs : 1); ++k) {
        plhs[k] = gate::new_output_matrix(p, q);
        *slots[k] = mxGetPr(plhs[k]);
    }

    double* const p_values_out = p_slot;
    double* const rows_out = n_slot;
    const double* x = mxGetPr(args.x);
    const double* y = args.y ? mxGetPr(args.y) : nullptr;
    const size_t work_rows = opt.rows == Rows::Pairwise ? n * PAIRWISE_WORK : n;
    const bool kendall = opt.type == Type::Kendall;
    const unsigned threads = opt.threads ? opt.threads
                             : kendall   ? kendall_pairs_threads(p, q, n, y == nullptr)
                                         : pair_stats_threads(p, q, work_rows, y == nullptr);
    // P's tails cost tens to hundreds of times a cross sum's element: by
    // default every CPU the process may use that has 1024 entries.
    const unsigned p_threads = opt.threads ? opt.threads : usable_cpus();
    // The error exit is taken here, on the calling thread, once every worker
    // has ended and the working memory is freed.
    bool no_memory = false;
    try {
        if (opt.type != Type::Pearson) {
            rank_correlations(x, p, y, q, n, args.df, opt, out, p_values_out, rows_out, threads);
        } else if (opt.rows == Rows::Pairwise) {
            // P needs each pair's rows for its df, N or not.
            std::vector<double> own_rows;
            double* rows = rows_out;
            if (!rows && p_values_out && args.df.df_default) {
                own_rows.resize(p * q);
                rows = own_rows.data();
            }
            pair_stats_pairwise(x, p, y, q, n, args.df, out, rows, threads);
            if (p_values_out) p_values(out.t, p_values_out, p * q, opt.tail, args.df, rows, 0.0, p_threads);
        } else {
            std::vector<double> kept_x, kept_y;
            size_t used = n;
            if (opt.rows == Rows::Complete) {
                used = complete_rows(x, p, y, y ? q : 0, n, kept_x, kept_y);
            }
            const double count = static_cast<double>(used);
            if (opt.rows == Rows::Complete && used < MISSING_MIN_ROWS) {
                const double nan = std::numeric_limits<double>::quiet_NaN();
                fill(out.r, p * q, nan);
                fill(out.z, p * q, nan);
                fill(out.t, p * q, nan);
            } else {
                pair_stats(x, p, y, q, used, args.df.of(count), out, threads);
            }
            fill(rows_out, p * q, count);
            if (p_values_out) p_values(out.t, p_values_out, p * q, opt.tail, args.df, nullptr, count, p_threads);
        }
    } catch (const std::bad_alloc&) {
        no_memory = true;
    } catch (const std::length_error&) {
        no_memory = true;
    }
    gate::check(!no_memory, "numtbx:pairstats:OutOfMemory", "Out of memory for the working arrays of pairstats.");
}

NUMTBX_FP_STRICT_END
