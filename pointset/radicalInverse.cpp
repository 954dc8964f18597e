// radicalInverse(bases, n, first, kind, seed) -> n-by-d matrix: row i + 1
// holds point first + i of the point set, column j its radical inverse in
// bases(j), digits kept (kind 0), bit-reversed (1) or scrambled with the
// seed (2). Private to the point-set class, whose methods check the inputs
// first; the checks here keep any other call from harming the host.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <new>

#include "mexgate.h"

#include "point_inputs.h"
#include "radical_column.h"
#include "wide_int.h"

enum { IN_BASES = 0, IN_COUNT, IN_FIRST, IN_KIND, IN_SEED, IN_END };
enum { OUT_POINTS = 0 };
enum { KIND_PLAIN = 0, KIND_PERMUTED, KIND_SCRAMBLED };

namespace {

// Every column, in order; false when a column's tables find no memory.
bool fillPoints(double* out, const double* bases, size_t d, uint64_t n, uint64_t first, int kind, uint64_t seed)
{
    const uint64_t last = n == 0 ? first : first + n - 1;
    try {
        for (size_t j = 0; j < d; ++j) {
            const uint64_t b = static_cast<uint64_t>(bases[j]);
            double* column = out + j * n;
            if (kind == KIND_SCRAMBLED) {
                ScrambledDigits pi = scrambledDigits(seed, j + 1, b);
                const int k = columnDigits(last, b);
                radicalColumn(column, n, first, b, k > resolvedDigits(b) ? k : resolvedDigits(b), pi);
            } else if (kind == KIND_PERMUTED) {
                BitrevDigits pi{b};
                radicalColumn(column, n, first, b, columnDigits(last, b), pi);
            } else {
                PlainDigits pi;
                radicalColumn(column, n, first, b, columnDigits(last, b), pi);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    const double limit = static_cast<double>(INDEX_LIMIT);
    if (nrhs != IN_END) gate::fail("numtbx:lowdiscset:badInputs", "radicalInverse takes bases, n, first, kind and seed.");
    checkBases(prhs[IN_BASES]);
    if (!isWholeScalar(prhs[IN_COUNT], 0, limit) || !isWholeScalar(prhs[IN_FIRST], 0, limit) ||
        gate::scalar(prhs[IN_FIRST]) > limit - gate::scalar(prhs[IN_COUNT]))
        gate::fail("numtbx:lowdiscset:badCount", "The points asked for must be whole numbers with first + n <= 2^53.");
    if (!isWholeScalar(prhs[IN_KIND], KIND_PLAIN, KIND_SCRAMBLED))
        gate::fail("numtbx:lowdiscset:badKind", "The kind must be 0 (plain), 1 (permuted) or 2 (scrambled).");
    checkSeed(prhs[IN_SEED]);
    const size_t d = mxGetNumberOfElements(prhs[IN_BASES]);
    const uint64_t n = static_cast<uint64_t>(gate::scalar(prhs[IN_COUNT]));
    // 8-byte values: n * d * 8 must not wrap a size_t.
    if (d != 0 && n > (SIZE_MAX / 8) / d) gate::fail("numtbx:lowdiscset:badCount", "An n-by-d result this large cannot exist.");

    mxArray* points = gate::new_filled_matrix(n, d);
    if (!fillPoints(mxGetPr(points), mxGetPr(prhs[IN_BASES]), d, n, static_cast<uint64_t>(gate::scalar(prhs[IN_FIRST])),
                    static_cast<int>(gate::scalar(prhs[IN_KIND])), static_cast<uint64_t>(gate::scalar(prhs[IN_SEED])))) {
        mxDestroyArray(points);
        gate::fail("numtbx:lowdiscset:outOfMemory", "Out of memory for the digit tables of the points.");
    }
    plhs[OUT_POINTS] = points;
}

NUMTBX_FP_STRICT_END
