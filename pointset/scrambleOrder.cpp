// scrambleOrder(bases, seed) -> 1-by-d cell array: cell j holds the digit
// permutations of bases(j) in the scrambled set with this seed, a K-by-b
// matrix whose row m + 1 is the permutation at digit position m (K the
// positions a double resolves, b^K <= 2^53). Private to the point-set class.
#include "fp_strict.h"
NUMTBX_FP_STRICT_BEGIN

#include <new>

#include "mexgate.h"

#include "digit_shuffle.h"
#include "wide_int.h"

enum { IN_BASES = 0, IN_SEED, IN_END };
enum { OUT_PERMUTATIONS = 0 };

namespace {

// The most values all cells may hold together: 2^28 (2 GB of doubles).
constexpr uint64_t MAX_VALUES = uint64_t{1} << 28;

bool isWhole(double v, double low, double high)
{
    return v >= low && v <= high && v == static_cast<double>(static_cast<uint64_t>(v));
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

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    if (nrhs != IN_END) gate::fail("numtbx:lowdiscset:badInputs", "scrambleOrder takes bases and seed.");
    const mxArray* basesIn = prhs[IN_BASES];
    const size_t d = gate::is_real_full_double(basesIn) ? mxGetNumberOfElements(basesIn) : 0;
    const double* bases = d ? mxGetPr(basesIn) : nullptr;
    uint64_t total = 0;
    bool valid = gate::is_real_full_double(basesIn);
    for (size_t j = 0; valid && j < d; ++j) {
        valid = isWhole(bases[j], 2, static_cast<double>(MAX_BASE));
        if (valid) total += static_cast<uint64_t>(bases[j]) * static_cast<uint64_t>(resolvedDigits(static_cast<uint64_t>(bases[j])));
        valid = valid && total <= MAX_VALUES;
    }
    if (!valid) gate::fail("numtbx:lowdiscset:badBases", "The bases must be whole numbers from 2 to 1572864, with at most 2^28 permutation values in all.");
    const mxArray* seedIn = prhs[IN_SEED];
    if (!gate::is_real_full_double(seedIn) || mxGetNumberOfElements(seedIn) != 1 ||
        !isWhole(gate::scalar(seedIn), 0, static_cast<double>(INDEX_LIMIT - 1)))
        gate::fail("numtbx:lowdiscset:badSeed", "The seed must be a whole number from 0 to 2^53 - 1.");
    const uint64_t seed = static_cast<uint64_t>(gate::scalar(seedIn));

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
