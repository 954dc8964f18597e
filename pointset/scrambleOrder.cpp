// scrambleOrder(bases, seed) -> 1-by-d cell array: cell j holds the digit
// permutations of bases(j) in the scrambled set with this seed, a K-by-b
// matrix whose row m + 1 is the permutation at digit position m (K the
// positions a double resolves, b^K <= 2^53).
// [values, most] = scrambleOrder(bases): the values those cells would hold
// together (the sum of b * K) and the most one call makes, without making
// them. Private to the point-set class.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <new>

#include "mexgate.h"

#include "digit_shuffle.h"
#include "point_inputs.h"
#include "wide_int.h"

enum { IN_BASES = 0, IN_SEED, IN_END };
enum { OUT_PERMUTATIONS = 0 };
enum { OUT_VALUES = 0, OUT_MOST };

namespace {

// The most values all cells may hold together: 2^28 (2 GB of doubles).
constexpr uint64_t MAX_VALUES = uint64_t{1} << 28;

// The values the permutations of these valid bases hold together:
// b * resolvedDigits(b) for each base b, summed in integers; saturated at
// UINT64_MAX, which no array of bases a host can hold reaches.
uint64_t permutationValues(const double* bases, size_t d)
{
    uint64_t total = 0;
    for (size_t j = 0; j < d; ++j) {
        const uint64_t b = static_cast<uint64_t>(bases[j]);
        const uint64_t values = b * static_cast<uint64_t>(resolvedDigits(b));
        if (values > UINT64_MAX - total) return UINT64_MAX;
        total += values;
    }
    return total;
}

mxArray* newScalar(double v)
{
    mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(a) = v;
    return a;
}

// Row m of the K-by-b matrix at column-major `out`.
bool fillPermutations(double* out, uint64_t b, uint64_t seed, uint64_t j)
{
    const int k = resolvedDigits(b);
    try {
        for (int m = 0; m < k; ++m) {
            const DigitShuffle pi(b, scrambleState(seed, j, static_cast<uint64_t>(m)));
            for (uint64_t a = 0; a < b; ++a) out[a * k + m] = static_cast<double>(pi.at(a));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs < 1 || nrhs > IN_END) gate::fail("numtbx:lowdiscset:badInputs", "scrambleOrder takes bases and seed.");
    const mxArray* basesIn = prhs[IN_BASES];
    if (nrhs == 1) {
        checkBases(basesIn);
        const uint64_t values = permutationValues(mxGetPr(basesIn), mxGetNumberOfElements(basesIn));
        plhs[OUT_VALUES] = newScalar(static_cast<double>(values));
        if (nlhs > OUT_MOST) plhs[OUT_MOST] = newScalar(static_cast<double>(MAX_VALUES));
        return;
    }
    if (!basesValid(basesIn) || permutationValues(mxGetPr(basesIn), mxGetNumberOfElements(basesIn)) > MAX_VALUES)
        gate::fail("numtbx:lowdiscset:badBases",
                   "The bases must be whole numbers from 2 to 1572864, with at most 2^28 permutation values in all.");
    const size_t d = mxGetNumberOfElements(basesIn);
    const double* bases = mxGetPr(basesIn);
    checkSeed(prhs[IN_SEED]);
    const uint64_t seed = static_cast<uint64_t>(gate::scalar(prhs[IN_SEED]));

    mxArray* cells = mxCreateCellMatrix(1, d);
    for (size_t j = 0; j < d; ++j) {
        const uint64_t b = static_cast<uint64_t>(bases[j]);
        mxArray* rows = mxCreateDoubleMatrix(resolvedDigits(b), b, mxREAL);
        mxSetCell(cells, j, rows);
        if (!fillPermutations(mxGetPr(rows), b, seed, j + 1)) {
            mxDestroyArray(cells);
            gate::fail("numtbx:lowdiscset:outOfMemory", "Out of memory for the digit permutations.");
        }
    }
    plhs[OUT_PERMUTATIONS] = cells;
}

NUMTBX_FP_STRICT_END
